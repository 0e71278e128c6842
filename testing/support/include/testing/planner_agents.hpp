#pragma once
// Coding agents writing the planner as they do in use: the program's own `--mcp-serve` processes, each fed
// one tool call after another at a steady pace from a thread of its own, while a test or a benchmark does
// its own planner work beside them. The children inherit the environment (so the data folder) of the caller.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

struct PlannerAgentsOptions {
    std::string executable;  // the program, run with "--mcp-serve"
    int adders = 4;          // agents adding kanban cards titled "agent<k>-<i>" to the first column
    bool mover = true;       // one more agent moving the first card of the first column right and back
    std::chrono::milliseconds pace{20};  // between two calls of one agent
    int calls_per_agent = 200;
};

class PlannerAgents {
  public:
    // Starts every agent at once.
    explicit PlannerAgents(PlannerAgentsOptions options);
    // Stops feeding them, closes their input and waits for each to end.
    ~PlannerAgents();
    PlannerAgents(const PlannerAgents&) = delete;
    PlannerAgents& operator=(const PlannerAgents&) = delete;

    // Whether some agent still has calls to make.
    bool running() const { return feeding_.load() > 0; }

  private:
    std::atomic<bool> stop_{false};
    std::atomic<int> feeding_{0};
    std::vector<std::thread> threads_;
};

}  // namespace testing_support
