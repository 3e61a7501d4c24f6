/*
 * Keeps providers as an ordered list of names and describing functions; a lookup scans it in order
 * and builds a fresh spec for the asking session.
 */
#include "appserver/ProviderRegistry.h"

#include "platform/core/AsciiText.h"

namespace corvane::appserver {

void ProviderRegistry::add(std::string name, Describe describe) {
    entries_.push_back(Entry{std::move(name), std::move(describe)});
}

std::optional<ProviderSpec> ProviderRegistry::find(std::string_view name, const Session& session) const {
    for (const Entry& entry : entries_) {
        // Names match ignoring ASCII case; with duplicates, the first added wins.
        if (!equalsIgnoringAsciiCase(entry.name, name)) continue;
        ProviderSpec spec = entry.describe(session);
        // The registered spelling replaces any name the describer set.
        spec.name = entry.name;
        return spec;
    }
    return std::nullopt;
}

std::vector<std::string> ProviderRegistry::names() const {
    std::vector<std::string> names;
    for (const Entry& entry : entries_) names.push_back(entry.name);
    return names;
}

}  // namespace corvane::appserver
