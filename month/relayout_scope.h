// The grid model's relayout flag held for a scope. No Qt.
#pragma once

namespace velorin {

// Sets the relayout flag for its lifetime and clears it on every way out, a
// failing step included.
class RelayoutScope {
public:
    explicit RelayoutScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~RelayoutScope() { flag_ = false; }
    RelayoutScope(const RelayoutScope&) = delete;
    RelayoutScope& operator=(const RelayoutScope&) = delete;

private:
    bool& flag_;
};

} // namespace velorin
