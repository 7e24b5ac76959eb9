#pragma once

namespace brivane {

// A fixed list of registrations. Routes list their bindings; the start-up
// bindings run once from main.
class Binding
{
public:
    virtual ~Binding() = default;
    virtual void dependencies() = 0;
};

} // namespace brivane
