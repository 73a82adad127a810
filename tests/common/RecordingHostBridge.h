/*
 * Stands in for the host in tests and lets them check what was asked of it. ScopedRecordingHost
 * makes a RecordingHostBridge the current bridge; a test fills answers, runs the code and then
 * compares calls, which are kept in the order they arrived. The print operators put a call into
 * readable form for failure messages.
 */
#pragma once
// A host for the common library's tests: records every call and answers from a table
// (method name -> result); methods missing from the table are "not found".
#include "_common/HostBridge.h"
#include <map>
#include <memory>
#include <string>
#include <vector>

struct RecordedHostCall {
    HostRole role;
    std::string method;
    std::string signature;
    HostArgs args;
    bool operator==(const RecordedHostCall&) const = default;
};

// Quotes and the f suffix keep the types apart: "1" is a string, 1f a float, 1 an int.
inline std::ostream& operator<<(std::ostream& out, const HostValue& v) {
    switch (hostTypeOf(v)) {
    case HostType::Void:
        return out << "void";
    case HostType::Bool:
        return out << (std::get<bool>(v) ? "true" : "false");
    case HostType::Int:
        return out << std::get<int>(v);
    case HostType::Float:
        return out << std::get<float>(v) << "f";
    case HostType::String:
        return out << '"' << std::get<std::string>(v) << '"';
    }
    return out;
}

inline std::ostream& operator<<(std::ostream& out, const RecordedHostCall& c) {
    out << hostRoleName(c.role) << "." << c.method << c.signature << "(";
    for (std::size_t i = 0; i < c.args.size(); ++i)
        out << (i ? ", " : "") << c.args[i];
    return out << ")";
}

class RecordingHostBridge : public HostBridge {
public:
    std::optional<HostValue> call(HostRole role, const std::string& method, const std::string& signature,
                                  const HostArgs& args) override {
        calls.push_back({role, method, signature, args});
        // Looked up by method name alone, and with find, because operator[] would insert an entry
        // and so answer the next call.
        auto it = answers.find(method);
        if (it == answers.end()) return std::nullopt;
        return it->second;
    }
    std::vector<RecordedHostCall> calls;
    std::map<std::string, HostValue> answers;
};

// Registers a fresh recording bridge for the lifetime of the object.
class ScopedRecordingHost {
public:
    ScopedRecordingHost() : _bridge(std::make_shared<RecordingHostBridge>()) { HostBridge::setCurrent(_bridge); }
    // Sets null rather than the bridge before, so these objects should not be nested.
    ~ScopedRecordingHost() { HostBridge::setCurrent(nullptr); }
    RecordingHostBridge* operator->() const { return _bridge.get(); }
    RecordingHostBridge& operator*() const { return *_bridge; }

private:
    std::shared_ptr<RecordingHostBridge> _bridge;
};
