#pragma once
// The bridge of a library without a host: every method is missing, so every operation
// gives its fallback. HostBridge::current() is one of these until a host registers.
#include "_common/HostBridge.h"

class NullHostBridge : public HostBridge {
public:
    std::optional<HostValue> call(HostRole, const std::string&, const std::string&, const HostArgs&) override {
        return std::nullopt;
    }
};
