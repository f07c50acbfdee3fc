// The light and dark palettes: every style readable on its palette's background, the styles
// told apart, and the colour text the style file uses.
#include "styles/StylePalette.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

namespace brindle::test {
namespace {

TEST(StylePalette, EveryStyleKeepsTheContrastOnItsBackground) {
    for (PaletteKind kind : {PaletteKind::Light, PaletteKind::Dark}) {
        const Palette& colours = palette(kind);
        EXPECT_EQ(colours.kind, kind);
        double lowest = 21.0;
        for (int style = 0; style < kStyleCount; ++style) {
            const Rgb foreground = colours.styles[static_cast<std::size_t>(style)].foreground;
            const double ratio = contrastRatio(foreground, colours.background);
            lowest = std::min(lowest, ratio);
            EXPECT_GE(ratio, kMinimumContrast)
                << colours.name << " " << kNamedStyles[style].description << " "
                << rgbText(foreground) << " on " << rgbText(colours.background);
        }
        std::printf("%s palette on %s: lowest contrast %.2f : 1\n",
                    std::string(colours.name).c_str(), rgbText(colours.background).c_str(), lowest);
    }
}

TEST(StylePalette, StylesAreToldApartAndBothPalettesShareFontStyles) {
    const Palette& light = palette(PaletteKind::Light);
    const Palette& dark = palette(PaletteKind::Dark);
    std::set<Rgb> lightColours, darkColours;
    for (std::size_t style = 0; style < light.styles.size(); ++style) {
        lightColours.insert(light.styles[style].foreground);
        darkColours.insert(dark.styles[style].foreground);
        // A switch of palette changes colours only, so the file's font styles stay valid.
        EXPECT_EQ(light.styles[style].fontStyle, dark.styles[style].fontStyle) << style;
        // No colour may mean a style in one palette and another style in the other, or a
        // switch could not tell which palette an entry holds.
        EXPECT_NE(light.styles[style].foreground, dark.styles[style].foreground) << style;
    }
    EXPECT_EQ(lightColours.size(), light.styles.size());
    EXPECT_EQ(darkColours.size(), dark.styles.size());
    EXPECT_NE(light.background, dark.background);
    EXPECT_EQ(light.name, "light");
    EXPECT_EQ(dark.name, "dark");
}

TEST(StylePalette, ContrastFollowsTheWcagDefinition) {
    struct Case {
        Rgb first, second;
        double expected;
    };
    const Case cases[] = {
        {0x000000, 0xFFFFFF, 21.0}, {0xFFFFFF, 0x000000, 21.0}, {0x777777, 0x777777, 1.0},
        {0x767676, 0xFFFFFF, 4.54}, {0x0000FF, 0xFFFFFF, 8.59}, {0xFF0000, 0xFFFFFF, 4.00},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(contrastRatio(c.first, c.second), c.expected, 0.01)
            << rgbText(c.first) << " " << rgbText(c.second);
}

TEST(StylePalette, ColourTextRoundTrips) {
    EXPECT_EQ(rgbText(0x0A0B0C), "0A0B0C");
    EXPECT_EQ(rgbText(0xFFFFFF), "FFFFFF");
    EXPECT_EQ(parseRgb("a31515"), Rgb{0xA31515});
    EXPECT_EQ(parseRgb("A31515"), Rgb{0xA31515});
    for (const char* wrong : {"", "A3151", "A315150", "#A3151", "G31515", " A3151"})
        EXPECT_FALSE(parseRgb(wrong).has_value()) << wrong;
}

} // namespace
} // namespace brindle::test
