// The window's layout arithmetic: MulDiv's rounding, the designed form scaled to another text
// height, and the anchored controls at another client size.
#include "app/window/form_layout.h"

#include <gtest/gtest.h>

#include <climits>

#include "app/window/mul_div.h"

namespace htmltitles {
namespace {

// The sign of the result decides which way a half goes: 2.5 gives 3 and -2.5 gives -3, also when
// the minus sign comes from the divisor.
TEST(MulDiv, RoundsToNearestWithHalvesAwayFromZero) {
  struct Case {
    const char* name;
    int number, numerator, denominator;
    int result;
  };
  // The product needs more than 32 bits before the division: 100000 * 100000 is 10000000000,
  // though the result fits an int again. A zero divisor and a result too large for an int both
  // give -1, so -1 alone does not prove an error.
  const Case cases[] = {
      {"exact", 63, 13, 13, 63},
      {"a half rounds up", 5, 1, 2, 3},
      {"a negative half rounds down", -5, 1, 2, -3},
      {"negative divisor", 5, 1, -2, -3},
      {"both negative", -5, 1, -2, 3},
      {"just below a half", 247, 496, 495, 247},
      {"just above a half", 247, 497, 495, 248},
      {"product beyond 32 bits", 100000, 100000, 100000, 100000},
      {"division by zero", 1, 1, 0, -1},
      {"result beyond int", INT_MAX, 2, 1, -1},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(MulDiv(row.number, row.numerator, row.denominator), row.result);
  }
}

TEST(ScaledForm, EachPositionAndSizeScaledByTheTextHeight) {
  // At the designed height the factor is 13 / 13, so each value must come back unchanged.
  const FormDesign designed = ScaledForm(13);
  EXPECT_EQ(designed.client, QSize(495, 343));
  EXPECT_EQ(designed.outer_minimum, QSize(511, 379));
  EXPECT_EQ(designed.edit, QRect(63, 48, 369, 21));
  EXPECT_EQ(designed.label3_font_pixels, 13);

  // Text height 16: 63 * 16 / 13 = 77.54 gives 78, 145 * 16 / 13 = 178.46 gives 178.
  const FormDesign larger = ScaledForm(16);
  // 495 * 16 / 13 = 609.23 gives 609, and 343 * 16 / 13 = 422.15 gives 422. Each value is rounded
  // on its own.
  EXPECT_EQ(larger.client, QSize(609, 422));
  // 511 * 16 / 13 = 628.92 gives 629, 379 * 16 / 13 = 466.46 gives 466.
  EXPECT_EQ(larger.outer_minimum, QSize(629, 466));
  EXPECT_EQ(larger.label1, QPoint(78, 39));
  EXPECT_EQ(larger.label2, QPoint(78, 177));
  EXPECT_EQ(larger.label3, QPoint(78, 383));
  EXPECT_EQ(larger.edit, QRect(78, 59, 454, 26));
  EXPECT_EQ(larger.button, QRect(220, 128, 169, 31));
  EXPECT_EQ(larger.memo, QRect(78, 197, 454, 178));
  EXPECT_EQ(larger.label3_font_pixels, 16);
}

TEST(PlaceControls, AnchorsWorkOnTheScaledValues) {
  const FormDesign form = ScaledForm(16);
  // With no growth the anchors must move nothing, although the button's place is worked out again
  // from its centre.
  const AnchoredPlaces designed = PlaceControls(form, form.client);
  EXPECT_EQ(designed.edit, form.edit);
  EXPECT_EQ(designed.button, form.button);
  EXPECT_EQ(designed.memo, form.memo);
  EXPECT_EQ(designed.label3, form.label3);

  // The growth is added after scaling and is not scaled itself: Edit's width is 454 + 100 = 554
  // and Label3's top is 383 + 100 = 483.
  const AnchoredPlaces grown = PlaceControls(form, form.client + QSize(100, 100));
  EXPECT_EQ(grown.edit, QRect(78, 59, 554, 26));
  // Centre 220 + 169 div 2 = 304; 304 * 709 / 609 = 353.92 gives 354, less 84.
  EXPECT_EQ(grown.button, QRect(270, 128, 169, 31));
  EXPECT_EQ(grown.memo, QRect(78, 197, 554, 278));
  EXPECT_EQ(grown.label3, QPoint(78, 483));
}

TEST(ClientMinimum, KeepsTheOuterSizeAtTheDesignedSmallest) {
  struct Case {
    const char* name;
    int text_height;
    QMargins frame;  // left, top, right, bottom
    QSize client;
  };
  // The frame is taken off the smallest outer size: 511 - 1 - 1 = 509 and 379 - 20 - 5 = 354. At
  // height 16 only the form is scaled, so 629 - 2 = 627 and 466 - 25 = 441. In the last row 511 -
  // 600 is negative and becomes 0, since a minimum size cannot be below zero.
  const Case cases[] = {
      {"the frame the form was designed in", 13, {8, 28, 8, 8}, {495, 343}},
      {"openbox's thinner frame asks for more client area", 13, {1, 20, 1, 5}, {509, 354}},
      {"uneven sides count together", 13, {0, 30, 10, 0}, {501, 349}},
      {"a frame wider than designed allows less", 13, {20, 40, 20, 20}, {471, 319}},
      {"scaled with the form, the frame as it is", 16, {1, 20, 1, 5}, {627, 441}},
      {"a frame beyond the smallest size", 13, {300, 200, 300, 200}, {0, 0}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ClientMinimum(ScaledForm(row.text_height), row.frame), row.client);
  }
}

}  // namespace
}  // namespace htmltitles
