/*
 * Runs relay requests through the dispatcher against a fake handler and checks both sides: which
 * handler call was made, and what answer came back. The table test encodes each answer and
 * compares a text dump of it, so a change in the wire encoding can fail it too. The list test
 * inspects the answer structs directly, for order, length and the empty case.
 */
#include "relay/request_dispatch.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relay/wire_codec.hpp"
#include "wire_dump.hpp"

namespace relay {
namespace {

// Records every call with its arguments and answers from what the test put in.
class RecordingHandler : public RelayHandler {
public:
    // One entry per call, in call order, with the arguments written into the text so a changed or
    // swapped argument shows up in the comparison.
    std::vector<std::string> calls;
    std::optional<vantorel_core::Error> failure;  // every operation fails with it when set
    std::vector<RelaySessionInfo> sessions;
    std::vector<RelayMessage> history;

    vantorel_core::Result<std::vector<RelaySessionInfo>> list_sessions() override {
        calls.push_back("list_sessions()");
        // The call is logged before this check, so failing cases can still prove that the handler
        // was reached.
        if (failure) return *failure;
        return sessions;
    }
    vantorel_core::Result<std::vector<RelayMessage>> session_history(std::string_view session_id) override {
        calls.push_back("session_history(" + std::string(session_id) + ")");
        if (failure) return *failure;
        return history;
    }
    vantorel_core::Status send_message(std::string_view session_id, std::string_view text) override {
        calls.push_back("send_message(" + std::string(session_id) + "," + std::string(text) + ")");
        if (failure) return *failure;
        // An empty Status means success, which the dispatcher answers with kind 2.
        return {};
    }
    // The decision is logged as its number: the table expects 0 for Approve, 1 for Reject and 2
    // for Always.
    vantorel_core::Status answer_permission(std::string_view session_id, std::string_view permission_id,
                                            PermissionDecision decision) override {
        calls.push_back("answer_permission(" + std::string(session_id) + "," + std::string(permission_id) + "," +
                        std::to_string(static_cast<int>(decision)) + ")");
        if (failure) return *failure;
        return {};
    }
};

std::string answer_dump(const RelayResponse& answer) { return testing::dump_response(encode_relay_response(answer)); }

TEST(RelayDispatch, EachRequestMakesOneCallWithItsArgumentsUnchanged) {
    // An error with two further causes beneath it. The expected answers hold only the top message,
    // so the causes must not reach the client.
    const vantorel_core::Error nested{"relay 인박스 미초기화", {"세션 파일 읽기 실패", "No such file"}};
    struct Case {
        const char* name;
        RelayRequest request;
        std::optional<vantorel_core::Error> failure;
        std::string call;  // empty: no call at all
        std::string answer;
    };
    // Empty ids are passed on as they are, not rejected. Subscribe is the one request that reaches
    // no handler operation: the dispatcher answers it with an error because streams are handled by
    // the transport.
    const Case cases[] = {
        {"list", {RelayRequest::List{}}, {}, "list_sessions()", "sessions=[{id='a' title='A' project='p'}{id='b' title='' project=''}]"},
        {"history", {RelayRequest::History{"s1"}}, {}, "session_history(s1)",
         "kind=1 messages=[{id='0' parts=[{type='text' text='hi'}]}]"},
        {"history of an empty id", {RelayRequest::History{""}}, {}, "session_history()",
         "kind=1 messages=[{id='0' parts=[{type='text' text='hi'}]}]"},
        {"send", {RelayRequest::Send{"s1", "a ⟦text⟧ with \n lines"}}, {}, "send_message(s1,a ⟦text⟧ with \n lines)", "kind=2"},
        {"permission always", {RelayRequest::Permission{"s1", "current", PermissionDecision::Always}}, {},
         "answer_permission(s1,current,2)", "kind=2"},
        {"permission approve", {RelayRequest::Permission{"", "", PermissionDecision::Approve}}, {},
         "answer_permission(,,0)", "kind=2"},
        {"list fails", {RelayRequest::List{}}, nested, "list_sessions()", "kind=3 error='relay 인박스 미초기화'"},
        {"history fails", {RelayRequest::History{"gone"}}, vantorel_core::Error{"세션 없음"}, "session_history(gone)",
         "kind=3 error='세션 없음'"},
        {"send fails", {RelayRequest::Send{"s", "t"}}, nested, "send_message(s,t)", "kind=3 error='relay 인박스 미초기화'"},
        {"permission fails", {RelayRequest::Permission{"s", "p", PermissionDecision::Reject}}, nested,
         "answer_permission(s,p,1)", "kind=3 error='relay 인박스 미초기화'"},
        {"subscribe", {RelayRequest::Subscribe{"s1"}}, {}, "", "kind=3 error='subscribe 는 스트림 전용(transport 처리)'"},
    };
    for (const auto& c : cases) {
        // A fresh handler per case keeps the call log limited to that case's request.
        RecordingHandler handler;
        handler.failure = c.failure;
        // Sessions and history are filled for every case, so a failing one shows that the error
        // replaces the data.
        handler.sessions = {{"a", "A", "p", 0, 0}, {"b", "", "", 0, 0}};
        handler.history = {{"0", {{"text", "hi", std::nullopt}}, 0}};
        const auto answer = relay_request_dispatch(handler, c.request);
        const std::vector<std::string> expected_calls =
            c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call};
        // Comparing the whole list also catches a request that calls the handler twice or calls a
        // second operation.
        EXPECT_EQ(handler.calls, expected_calls) << c.name;
        EXPECT_EQ(answer_dump(answer), c.answer) << c.name;
    }
}

TEST(RelayDispatch, ListsComeBackInTheHandlersOrderAndLength) {
    RecordingHandler handler;
    // Ids run down from id49 to id0 while the times run up from 0 to 49, so a dispatcher that
    // sorted by id or put the newest first would be caught.
    for (int i = 0; i < 50; ++i)
        handler.sessions.push_back({"id" + std::to_string(49 - i), "t", "p", static_cast<double>(i), static_cast<double>(i)});
    auto answer = relay_request_dispatch(handler, {RelayRequest::List{}});
    // The pointer is null if the answer holds another alternative, so it is asserted before use.
    // It points into answer and must not be used once answer is reassigned below.
    auto* rows = std::get_if<RelayResponse::Sessions>(&answer.body);
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->sessions.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(rows->sessions[i].id, "id" + std::to_string(49 - i));
        EXPECT_EQ(rows->sessions[i].updated_at, i);
    }

    // An empty list is still a Sessions answer, not an error or a bare acknowledgement, so clients
    // can tell "none" from "failed".
    handler.sessions.clear();
    answer = relay_request_dispatch(handler, {RelayRequest::List{}});
    ASSERT_NE(std::get_if<RelayResponse::Sessions>(&answer.body), nullptr);
    EXPECT_TRUE(std::get<RelayResponse::Sessions>(answer.body).sessions.empty());

    // The same rule for history: no messages gives a History answer with an empty list.
    handler.history.clear();
    answer = relay_request_dispatch(handler, {RelayRequest::History{"s"}});
    ASSERT_NE(std::get_if<RelayResponse::History>(&answer.body), nullptr);
    EXPECT_TRUE(std::get<RelayResponse::History>(answer.body).messages.empty());
}

}  // namespace
}  // namespace relay
