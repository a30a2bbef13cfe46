// The scaling arithmetic of the window's layout: a product divided with rounding to the
// nearest integer, halves away from zero.
#pragma once

namespace htmltitles {

// number * numerator / denominator, rounded to the nearest integer with halves away from zero;
// the product is exact. -1 when the denominator is 0 or the result does not fit an int.
int MulDiv(int number, int numerator, int denominator);

}  // namespace htmltitles
