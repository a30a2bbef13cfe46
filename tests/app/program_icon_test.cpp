// The icon compiled into the program, in the sizes that the icon theme installs.
#include "app/program/program_icon.h"

#include <gtest/gtest.h>

#include <QImage>

namespace htmltitles {
namespace {

TEST(ProgramIcon, HasEverySizeDrawnAtThatSize) {
  const QIcon icon = ProgramIcon();
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
    const QImage image(QStringLiteral(":/hicolor/%1x%1/apps/htmltitles.png").arg(size));
    ASSERT_FALSE(image.isNull()) << "the PNG is compiled in and readable";
    EXPECT_EQ(image.size(), QSize(size, size));
    // Transparent corners around an opaque page: an icon, not an empty or filled square.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255);
  }
}

}  // namespace
}  // namespace htmltitles
