#pragma once

namespace brivane {

// Element type of the (always empty) tag lists of projects and clients.
struct Tag {
    bool operator==(const Tag &) const = default;
};

} // namespace brivane
