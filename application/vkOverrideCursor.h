#pragma once

#include <Qt>

// Pushes an application override cursor for the lifetime of the object and pops
// it again on every way out of the scope, exceptions included. Scopes nest the
// way the cursor stack does: an arrow over a wait cursor gives the wait cursor
// back when the arrow's scope ends.
class vkOverrideCursor {
public:
    explicit vkOverrideCursor(Qt::CursorShape shape);
    ~vkOverrideCursor();
    vkOverrideCursor(const vkOverrideCursor&) = delete;
    vkOverrideCursor& operator=(const vkOverrideCursor&) = delete;

private:
    bool m_pushed = false;
};
