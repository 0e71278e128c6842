// The account service's answers, served by a loopback HTTP server to the real client. The first byte picks
// the exchange: even, a device-code sign-in, whose start and poll answers are the following lines; odd, a
// refresh, where the first line is the stored account file and the next the refresh answer. Either way the
// account record is then read back: a record the client kept must come back unchanged from its file, and
// written again it must read back the same.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "account_client/account_client.hpp"
#include "account_client/sign_in.hpp"
#include "account_client/token_store.hpp"
#include "fuzz_input.hpp"
#include "testing/http_server.hpp"
#include "testing/temp_dir.hpp"

namespace {

using account_client::AccountClient;
using account_client::Stored;

// More answers than a sign-in needs to reach its end; a request past them gets a 500 and ends the exchange.
constexpr int kMaxAnswers = 8;
constexpr std::int64_t kNowMs = 1'700'000'000'000;

void serve_answers(vantorel_fuzz::FuzzInput& input, testing_support::HttpServer& server) {
    for (int i = 0; i < kMaxAnswers && !input.empty(); ++i)
        server.enqueue(testing_support::ScriptedResponse::with_body(200, std::string(input.take_line())));
}

void sign_in(vantorel_fuzz::FuzzInput& input, testing_support::HttpServer& server, const AccountClient& client) {
    serve_answers(input, server);
    auto slot = std::make_shared<account_client::SignInSlot>();
    slot->state.status = "starting";
    slot->state.running = true;
    account_client::SignInServices services;
    services.make_client = [&client] { return client; };
    services.sleep = [](std::chrono::seconds) {};
    services.open_browser = [](std::string_view) {};
    account_client::device_code_sign_in(slot, services);
    const account_client::SignInState& state = slot->state;
    if (state.running || (state.status != "approved" && state.status != "failed")) std::abort();
    // An approved sign-in has saved the account.
    if (state.status == "approved" && !account_client::load_stored(client)) std::abort();
}

void refresh(vantorel_fuzz::FuzzInput& input, testing_support::HttpServer& server, const AccountClient& client) {
    testing_support::write_file(client.account_path, std::string(input.take_line()));
    serve_answers(input, server);
    const std::string before = testing_support::read_file(client.account_path);
    const account_client::AccessToken answer = account_client::access_token(client, kNowMs);
    // Whatever the service answered, a refresh that gave no token leaves the file as it was.
    if (answer.outcome != account_client::TokenOutcome::Token &&
        testing_support::read_file(client.account_path) != before)
        std::abort();
    const std::optional<std::string> token =
        answer.outcome == account_client::TokenOutcome::Token ? std::optional<std::string>(answer.token) : std::nullopt;
    (void)account_client::load_account(client);
    if (!token) return;
    // The token handed out is the one on file.
    account_client::clear_stored_cache(client);
    const std::optional<Stored> stored = account_client::load_stored(client);
    if (!stored || stored->access != *token) std::abort();
}

// The record the client holds comes back unchanged from its file, and again after being written anew.
void read_back(const AccountClient& client) {
    const std::optional<Stored> held = account_client::load_stored(client);
    account_client::clear_stored_cache(client);
    const std::optional<Stored> reread = account_client::load_stored(client);
    if (held != reread) std::abort();
    if (!reread) return;
    if (!account_client::save_account(client, *reread)) std::abort();
    account_client::clear_stored_cache(client);
    if (account_client::load_stored(client) != reread) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantorel_fuzz::FuzzInput input(data, size);
    const std::uint8_t kind = input.take_byte();
    testing_support::TempDir dir;
    testing_support::HttpServer server;
    AccountClient client;
    client.account_path = dir / "account.json";
    client.base_url = server.url();
    client.request_limit = std::chrono::milliseconds(10000);
    if (kind % 2 == 0)
        sign_in(input, server, client);
    else
        refresh(input, server, client);
    read_back(client);
    return 0;
}
