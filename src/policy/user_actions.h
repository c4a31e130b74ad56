#pragma once

#include "platform/shell.h"

namespace kavetta::policy {

// One press of a key or a mouse button allows a page one new window or one hand-off, as browsers consume
// the user's activation: what a page asks for beyond that within the same press is refused without a
// word.
class UserActions {
public:
    // True the first time a press is spent; false for no press (0), for one spent before, and for one
    // older than a press spent already.
    bool spend(platform::UserAction action);
    // Whether spend would be true for the press, without spending it: what a decision reads, leaving the
    // spending to the step that carries the decision out.
    bool is_unspent(platform::UserAction action) const { return action > m_spent; }

private:
    platform::UserAction m_spent = 0;
};

} // namespace kavetta::policy
