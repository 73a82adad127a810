#pragma once
// Where laid-out text sits inside its box.

namespace qx {

// Each line against the box width (the widest line when no width is set).
enum class TextHAlignment { Left, Center, Right };
// The block of lines against the box height (no effect when no height is set).
enum class TextVAlignment { Top, Center, Bottom };

} // namespace qx
