#include "tests/support/environment.h"

#include <cstdlib>
#include <utility>

namespace orvanth::test {

ScopedVariable::ScopedVariable(std::string name) : name_(std::move(name)) {
    if (const char* value = std::getenv(name_.c_str())) previous_ = value;
}

ScopedVariable::ScopedVariable(std::string name, const char* value) : ScopedVariable(std::move(name)) {
    if (value != nullptr) {
        set(value);
    } else {
        unsetenv(name_.c_str());
    }
}

ScopedVariable::~ScopedVariable() {
    if (previous_) {
        setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

void ScopedVariable::set(const std::string& value) const { setenv(name_.c_str(), value.c_str(), 1); }

}  // namespace orvanth::test
