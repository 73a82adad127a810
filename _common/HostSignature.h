#pragma once
// A JNI method signature restricted to the types that cross the host bridge:
// "(" params ")" result, with Z (bool), I (int), F (float) and Ljava/lang/String; (text)
// as parameters and those or V (void) as the result, e.g. "(ILjava/lang/String;)V".
// The bridge's callers check their arguments against it, and a JNI bridge reads from it
// which CallStatic<Type>MethodA to use and how to convert each argument.
#include "_common/HostTypes.h"
#include <optional>
#include <string>
#include <vector>

class HostSignature {
public:
    // Nullopt for anything else (other JNI types, arrays, missing parentheses, a void
    // parameter, trailing characters).
    static std::optional<HostSignature> parse(const std::string& signature);

    const std::vector<HostType>& getParameterTypes() const { return _parameters; }
    HostType getReturnType() const { return _result; }
    // True when args has exactly the parameters' count and types.
    bool accepts(const HostArgs& args) const;
    // True when value is of the result type (std::monostate for V).
    bool returns(const HostValue& value) const { return hostTypeOf(value) == _result; }

private:
    HostSignature() = default;
    std::vector<HostType> _parameters;
    HostType _result = HostType::Void;
};
