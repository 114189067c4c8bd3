// How the benchmarks answer the Add command's prompts: through the modal-box driver the
// tests use, so an add is made as a user makes it, by typing.
#pragma once

#include <string>

#include "ModalDriver.h"

namespace bench {

// Queues the answers to one add's three prompts: the computer's name, then its X and Y.
inline void QueueAdd(test_support::ModalDriver& boxes, const std::string& name, int x, int y) {
    boxes.Queue({test_support::Ok(name), test_support::Ok(std::to_string(x)), test_support::Ok(std::to_string(y))});
}

// What went wrong with one add's prompts, or "" when its three prompts were answered and
// nothing else was shown. Forgets what the driver had seen.
inline std::string AddProblem(test_support::ModalDriver& boxes) {
    const test_support::DialogLog log = boxes.Take();
    if (log.prompts.size() == 3 && log.answersLeft == 0 && log.errors.empty() && log.problems.empty()) return "";
    std::string why = std::to_string(log.prompts.size()) + " prompts, " + std::to_string(log.answersLeft) +
                      " answers left, " + std::to_string(log.errors.size()) + " errors shown";
    if (!log.errors.empty()) why += " (\"" + log.errors.front().text + "\")";
    if (!log.problems.empty()) why += ", " + log.problems.front();
    return why;
}

}  // namespace bench
