#pragma once

class QAction;

namespace velorin {

// Screen readers are told that `spacer`, a disabled blank item of a menu bar that
// only pushes the items after it to the right, is a separator: it has no name to
// read and nothing to choose, and is passed over as one.
void markMenuSpacerForScreenReaders(QAction* spacer);

} // namespace velorin
