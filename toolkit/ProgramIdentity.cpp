/*
 * Keeps one program-wide identity, replaced whole and read by reference.
 */
#include "ProgramIdentity.h"

#include <utility>

namespace {
TProgramIdentity gIdentity;
}

void SetProgramIdentity(TProgramIdentity identity) { gIdentity = std::move(identity); }

const TProgramIdentity& ProgramIdentity() { return gIdentity; }
