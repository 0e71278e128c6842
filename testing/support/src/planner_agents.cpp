/*
 * Puts load on a program by running several copies of it, each fed JSON-RPC tool calls through its
 * standard input by a thread of its own. Construction starts the threads and returns while they
 * work; what the copies print is discarded. feeding_ counts the threads that have not finished
 * writing, and stop_ lets the destructor cut them short before joining them.
 */
#include "testing/planner_agents.hpp"

#include <optional>

#include "platform/process/command.hpp"

namespace testing_support {

namespace {

// Nothing is escaped, so arguments must already be valid JSON. The newline ends the message.
std::string call(int id, const std::string& name, const std::string& arguments) {
    return "{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(id) + ",\"method\":\"tools/call\",\"params\":{\"name\":\"" +
           name + "\",\"arguments\":" + arguments + "}}\n";
}

// The agent's `index`-th call: an adder's card, or the mover's move right (even) and back (odd).
std::string agent_call(int agent, bool mover, int index) {
    if (mover)
        return index % 2 == 0 ? call(index, "kanban_move", "{\"column\":0,\"index\":0,\"delta\":1}")
                              : call(index, "kanban_move", "{\"column\":1,\"index\":0,\"delta\":-1}");
    return call(index, "kanban_add",
                "{\"column\":0,\"title\":\"agent" + std::to_string(agent) + "-" + std::to_string(index) + "\"}");
}

}  // namespace

PlannerAgents::PlannerAgents(PlannerAgentsOptions options) {
    const int count = options.adders + (options.mover ? 1 : 0);
    // Set before any thread starts, so an early finisher cannot push the count below zero.
    feeding_ = count;
    for (int agent = 0; agent < count; ++agent) {
        // With 3 adders and a mover, agents 0 to 2 add cards and agent 3 moves them.
        const bool mover = agent == options.adders;
        // options is captured by copy because the threads outlive the constructor's parameter.
        threads_.emplace_back([this, options, agent, mover] {
            using platform::process::Stdio;
            platform::process::Command command(options.executable);
            command.arg("--mcp-serve")
                .standard_input(Stdio::Pipe)
                .standard_output(Stdio::Null)
                .standard_error(Stdio::Null);
            auto child = command.spawn();
            if (!child) {
                --feeding_;
                return;
            }
            std::optional<platform::process::WritePipe> input = child->take_stdin();
            // stop_ is looked at once per call, so stopping may take one more pace.
            for (int i = 0; input && i < options.calls_per_agent && !stop_.load(); ++i) {
                if (!input->write_all(agent_call(agent, mover, i))) break;
                std::this_thread::sleep_for(options.pace);
            }
            // A count of zero means that writing is over, not that the child processes have ended.
            --feeding_;
            input.reset();  // end of input: the server answers what it has read and ends
            (void)child->wait();
        });
    }
}

PlannerAgents::~PlannerAgents() {
    stop_ = true;
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.join();
}

}  // namespace testing_support
