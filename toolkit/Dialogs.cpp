/*
 * Edits a copy of the default through the backend, dropping it on a false result.
 */
#include "Dialogs.h"

#include "Backend.h"

std::string InputBox(const std::string& ACaption, const std::string& APrompt, const std::string& Default) {
    std::string value = Default;
    if (!Backend::InputQuery(ACaption, APrompt, value)) return Default;
    return value;
}
