#pragma once
// An environment variable changed for one scope (SDL reads its drivers from them), then put back as it was.
#include <optional>
#include <string>

namespace orvanth::test {

class ScopedVariable {
public:
    // Keeps the variable as it is until set() changes it.
    explicit ScopedVariable(std::string name);
    // Sets it to `value`, or removes it when `value` is null.
    ScopedVariable(std::string name, const char* value);
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable();

    void set(const std::string& value) const;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

}  // namespace orvanth::test
