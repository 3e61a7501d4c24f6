#pragma once

// The providers a session can open, by name. Each entry describes its
// provider for a session (the program's providers take their table, key
// and SELECT from the program the session logged in to). The standard
// registry lists the server's providers in ProviderCatalog.cpp.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "appserver/ProviderSpec.h"

namespace corvane::appserver {

class ProviderRegistry {
public:
    using Describe = std::function<ProviderSpec(const Session&)>;

    void add(std::string name, Describe describe);
    // The named provider as this session sees it; nullopt for a name not
    // registered (compared ignoring case).
    std::optional<ProviderSpec> find(std::string_view name, const Session& session) const;
    // The registered names, in the order they were added.
    std::vector<std::string> names() const;

    // pvdMain, pvdConSave, pvdColor.
    static const ProviderRegistry& standard();

private:
    struct Entry {
        std::string name;
        Describe describe;
    };
    std::vector<Entry> entries_;
};

}  // namespace corvane::appserver
