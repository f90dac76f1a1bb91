/*
 * Remembers each line it logs for the rest of the run, so the same type, path and message is
 * logged once.
 */
#include "game/frontend/ReportMissing.h"

#include <set>

#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace nb {

void ReportMissing(const Component& who, const std::string& what) {
    static std::set<std::string> reported;
    std::string line = who.TypeName() + " on " + who.object().Path() + ": " + what;
    if (reported.insert(line).second) Log(line);
}

} // namespace nb
