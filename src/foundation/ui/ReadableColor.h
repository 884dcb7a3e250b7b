#pragma once
// Text colours that stay readable on the background they are drawn on. Style files let the
// trader pick any background, while the colour rules of the grids were chosen for black: white
// for an unchanged price or yellow for "-" vanish on white. A colour too close to its
// background is darkened (light background) or lightened (dark background) along its own hue
// until it stands out, so red stays reddish and lime greenish.

#include <QColor>

namespace readablecolor {

// Contrast ratio of two colours by relative luminance, from 1 (same) to 21 (black on white).
double Contrast(const QColor& a, const QColor& b);

// Below this a text is hard to read; a colour from here on is kept as it is.
inline constexpr double kMinimumContrast = 3.0;
// A colour that had to be derived is taken this far from the background.
inline constexpr double kDerivedContrast = 4.5;

// The text colour unchanged when it stands out from the background by kMinimumContrast,
// else the colour moved towards black or white until it reaches kDerivedContrast. An
// invalid colour on either side is returned unchanged.
QColor ReadableOn(const QColor& text, const QColor& background);

} // namespace readablecolor
