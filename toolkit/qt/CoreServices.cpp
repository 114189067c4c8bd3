/*
 * Stores one set of services, lent out by reference.
 */
#include "CoreServices.h"

#include <utility>

namespace {
TCoreServices gCore;
}  // namespace

const TCoreServices& Core() { return gCore; }

// References obtained earlier from Core() see the new services.
void KeepCoreServices(TCoreServices core) { gCore = std::move(core); }
