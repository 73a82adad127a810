/*
 * Reads a signature in one left-to-right pass over a shared index, giving nullopt at the first
 * character that does not fit, and compares argument lists with the types collected.
 */
#include "_common/HostSignature.h"

std::optional<HostSignature> HostSignature::parse(const std::string& signature) {
    static const std::string kString = "Ljava/lang/String;";
    if (signature.empty() || signature[0] != '(') return std::nullopt;
    HostSignature result;
    std::size_t i = 1;
    // One type at position i; advances i. Void only where allowVoid.
    auto readType = [&](bool allowVoid) -> std::optional<HostType> {
        if (i >= signature.size()) return std::nullopt;
        switch (signature[i]) {
        case 'Z':
            ++i;
            return HostType::Bool;
        case 'I':
            ++i;
            return HostType::Int;
        case 'F':
            ++i;
            return HostType::Float;
        case 'V':
            if (!allowVoid) return std::nullopt;
            ++i;
            return HostType::Void;
        case 'L':
            // Comparing from i also fails when the text ends inside the class name, so a cut-off
            // name is refused.
            if (signature.compare(i, kString.size(), kString) != 0) return std::nullopt;
            i += kString.size();
            return HostType::String;
        default:
            return std::nullopt;
        }
    };
    while (i < signature.size() && signature[i] != ')') {
        std::optional<HostType> type = readType(false);
        if (!type) return std::nullopt;
        result._parameters.push_back(*type);
    }
    if (i >= signature.size()) return std::nullopt; // no ')'
    ++i;
    std::optional<HostType> type = readType(true);
    if (!type || i != signature.size()) return std::nullopt;
    result._result = *type;
    return result;
}

bool HostSignature::accepts(const HostArgs& args) const {
    // Equal sizes come first because the loop indexes _parameters by the position in args.
    if (args.size() != _parameters.size()) return false;
    for (std::size_t i = 0; i < args.size(); ++i)
        if (hostTypeOf(args[i]) != _parameters[i]) return false;
    return true;
}
