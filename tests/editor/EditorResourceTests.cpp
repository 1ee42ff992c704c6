// The embedded pictures and fonts, read from the bytes that the program carries.

#include "EditorTestSupport.h"

#include <BinaryData.h>
#include <Images.h>

#include <map>
#include <optional>

using namespace orvanta::test;

namespace
{
// Big-endian readers, the byte order TrueType and PNG use; beS16 reinterprets the same two bytes
// as signed.
juce::uint32 be32 (const juce::uint8* p) { return juce::ByteOrder::bigEndianInt (p); }
juce::uint16 be16 (const juce::uint8* p) { return juce::ByteOrder::bigEndianShort (p); }
juce::int16 beS16 (const juce::uint8* p) { return static_cast<juce::int16> (be16 (p)); }

struct PngFact
{
    const char* name;
    const char* data;
    int size;
    int width, height;
};

// Expected pixel sizes for each embedded picture, checked against both the PNG header and the
// decoded image.
const PngFact pngs[] {
    { "orvback_png", BinaryData::orvback_png, BinaryData::orvback_pngSize, 1000, 162 },
    { "knobb_png", Images::knobb_png, Images::knobb_pngSize, 62, 62 },
    { "butup_png", Images::butup_png, Images::butup_pngSize, 40, 22 },
    { "butdown_png", Images::butdown_png, Images::butdown_pngSize, 40, 22 },
    { "ledoff_png", Images::ledoff_png, Images::ledoff_pngSize, 40, 23 },
    { "ledofon_png", Images::ledofon_png, Images::ledofon_pngSize, 40, 23 },
    { "ledon_png", Images::ledon_png, Images::ledon_pngSize, 40, 23 },
    { "ledonon_png", Images::ledonon_png, Images::ledonon_pngSize, 40, 23 },
    { "butof_png", Images::butof_png, Images::butof_pngSize, 27, 28 },
    { "buton_png", Images::buton_png, Images::buton_pngSize, 27, 28 },
    { "butonc_png", Images::butonc_png, Images::butonc_pngSize, 27, 28 },
    { "butonb_png", Images::butonb_png, Images::butonb_pngSize, 27, 28 },
};

/** The few TrueType tables the program relies on, read straight from the font file. */
class TrueTypeFile
{
public:
    // Reads the table directory. The table count is at byte 4, and 16-byte records start at byte
    // 12, each holding a 4-byte tag and, at +8, the table's offset from the start of the file. A
    // duplicate tag keeps the later offset.
    explicit TrueTypeFile (const char* data)
        : bytes (reinterpret_cast<const juce::uint8*> (data))
    {
        const auto numTables = be16 (bytes + 4);
        for (int i = 0; i < numTables; ++i)
        {
            const auto* record = bytes + 12 + 16 * i;
            tables[std::string (reinterpret_cast<const char*> (record), 4)] = be32 (record + 8);
        }
    }

    // Call has() before table(), because tables.at throws std::out_of_range for a tag the file
    // lacks.
    bool has (const std::string& tag) const { return tables.count (tag) == 1; }
    const juce::uint8* table (const std::string& tag) const { return bytes + tables.at (tag); }

    // Fixed field offsets: unitsPerEm is at 18 in head, ascender and descender are at 4 and 6 in
    // hhea, and usWeightClass is at 4 in OS/2.
    int unitsPerEm() const { return be16 (table ("head") + 18); }
    int ascender() const { return beS16 (table ("hhea") + 4); }
    int descender() const { return beS16 (table ("hhea") + 6); }
    int weightClass() const { return be16 (table ("OS/2") + 4); }

    /** A name record as text, from the Windows Unicode platform. */
    std::optional<juce::String> name (int nameId) const
    {
        const auto* t = table ("name");
        const auto count = be16 (t + 2);
        // The string storage offset at byte 4 is relative to the name table. The 12-byte records
        // after the 6-byte header give platform at +0, name ID at +6, length at +8 and string
        // offset at +10.
        const auto* strings = t + be16 (t + 4);
        for (int i = 0; i < count; ++i)
        {
            const auto* r = t + 6 + 12 * i;
            // Only platform 3 counts, and the first record with the wanted ID is used whatever its
            // encoding or language.
            if (be16 (r) != 3 || be16 (r + 6) != nameId)
                continue;
            juce::String text;
            const auto* s = strings + be16 (r + 10);
            // Each two-byte unit becomes one character, so a 12-byte string yields 6 characters;
            // an odd trailing byte is dropped.
            for (int k = 0; k + 1 < be16 (r + 8); k += 2)
                text += static_cast<juce::juce_wchar> (be16 (s + k));
            return text;
        }
        return std::nullopt;
    }

    /** Every character that the Windows Unicode (format 4) character map gives a glyph. */
    std::set<int> coverage() const
    {
        const auto* cmap = table ("cmap");
        const auto numSubtables = be16 (cmap + 2);
        for (int i = 0; i < numSubtables; ++i)
        {
            const auto* r = cmap + 4 + 8 * i;
            const auto* sub = cmap + be32 (r + 4);
            // Only a platform 3, encoding 1 subtable in format 4 is read, and the first one found
            // wins; without one the result is empty.
            if (be16 (r) != 3 || be16 (r + 2) != 1 || be16 (sub) != 4)
                continue;

            std::set<int> covered;
            // The header stores the segment count times two at byte 6, and the end codes follow at
            // 14. A 2-byte pad separates them from the start codes, then the deltas and range
            // offsets follow, each an array of one 16-bit value per segment.
            const int segments = be16 (sub + 6) / 2;
            const auto* ends = sub + 14;
            const auto* starts = ends + 2 * segments + 2;
            const auto* deltas = starts + 2 * segments;
            const auto* rangeOffsets = deltas + 2 * segments;
            for (int s = 0; s < segments; ++s)
            {
                const int start = be16 (starts + 2 * s), end = be16 (ends + 2 * s);
                const int delta = be16 (deltas + 2 * s), rangeOffset = be16 (rangeOffsets + 2 * s);
                // Stopping at 0xffff skips the closing segment that format 4 requires, so it never
                // counts as covered.
                for (int c = start; c <= end && c != 0xffff; ++c)
                {
                    int glyph = 0;
                    // With no range offset, the glyph is c + delta modulo 65536. For example, c =
                    // 0x41 and delta = 0xFFE3 give (0x41 + 0xFFE3) & 0xffff = 0x24. A zero result
                    // is the missing glyph and is not counted.
                    if (rangeOffset == 0)
                        glyph = (c + delta) & 0xffff;
                    else if (const int g = be16 (rangeOffsets + 2 * s + rangeOffset + 2 * (c - start)); g != 0)
                        glyph = (g + delta) & 0xffff;
                    if (glyph != 0)
                        covered.insert (c);
                }
            }
            return covered;
        }
        return {};
    }

private:
    const juce::uint8* bytes;
    std::map<std::string, juce::uint32> tables;
};

// Inclusive range of character codes; it returns an empty set when first > last.
std::set<int> range (int first, int last)
{
    std::set<int> chars;
    for (int c = first; c <= last; ++c)
        chars.insert (c);
    return chars;
}
} // namespace

TEST (EditorResources, EveryPictureIsAnEightBitRgbaPngOfItsSize)
{
    for (const auto& png : pngs)
    {
        SCOPED_TRACE (png.name);
        const auto* p = reinterpret_cast<const juce::uint8*> (png.data);
        // 33 bytes covers the 8-byte signature plus the 25-byte IHDR chunk, so every header byte
        // read below exists.
        ASSERT_GT (png.size, 33);
        // Bytes 1 to 3 of the signature are the ASCII letters PNG, and the first chunk's type sits
        // at byte 12, right after its length.
        EXPECT_EQ (juce::String (png.data + 1, 3), "PNG");
        EXPECT_EQ (juce::String (png.data + 12, 4), "IHDR");
        EXPECT_EQ (static_cast<int> (be32 (p + 16)), png.width);
        EXPECT_EQ (static_cast<int> (be32 (p + 20)), png.height);
        EXPECT_EQ (p[24], 8) << "bit depth";
        EXPECT_EQ (p[25], 6) << "colour type RGBA";
        EXPECT_EQ (p[28], 0) << "not interlaced";

        // Decoding proves the data is more than a valid header, and the decoded size must agree
        // with IHDR.
        const auto image = juce::ImageCache::getFromMemory (png.data, png.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), png.width);
        EXPECT_EQ (image.getHeight(), png.height);
    }
}

TEST (EditorResources, TheBackgroundIsOpaqueAndThePicturesShowWhatTheyStandFor)
{
    const auto background = juce::ImageCache::getFromMemory (BinaryData::orvback_png, BinaryData::orvback_pngSize);
    for (int y = 0; y < background.getHeight(); ++y)
        for (int x = 0; x < background.getWidth(); ++x)
            ASSERT_EQ (background.getPixelAt (x, y).getAlpha(), 255) << x << ", " << y;

    // The display window behind the pages is blue.
    const auto display = background.getPixelAt (350, 70);
    EXPECT_GT (display.getBlue(), display.getRed() + 60);

    const auto knob = juce::ImageCache::getFromMemory (Images::knobb_png, Images::knobb_pngSize);
    // The knob is 62 × 62, so (31, 31) is its centre.
    EXPECT_EQ (knob.getPixelAt (31, 31).getAlpha(), 0) << "transparent inside the ring";
    EXPECT_EQ (knob.getPixelAt (0, 0).getAlpha(), 0) << "transparent outside the ring";

    // (13, 14) is the middle pixel of the 27 × 28 round buttons.
    auto centreOf = [] (const char* data, int size)
    { return juce::ImageCache::getFromMemory (data, size).getPixelAt (13, 14); };

    const auto grey = centreOf (Images::butof_png, Images::butof_pngSize);
    const auto green = centreOf (Images::buton_png, Images::buton_pngSize);
    const auto orange = centreOf (Images::butonc_png, Images::butonc_pngSize);
    const auto cyan = centreOf (Images::butonb_png, Images::butonb_pngSize);
    EXPECT_LT (std::abs (grey.getRed() - grey.getBlue()), 25);
    EXPECT_GT (green.getGreen(), green.getRed() + 40);
    EXPECT_GT (green.getGreen(), green.getBlue() + 40);
    EXPECT_GT (orange.getRed(), orange.getGreen());
    EXPECT_GT (orange.getGreen(), orange.getBlue() + 40);
    EXPECT_GT (cyan.getBlue(), cyan.getRed() + 40);
    EXPECT_GT (cyan.getGreen(), cyan.getRed() + 40);
}

TEST (EditorResources, TheFontsCarryTheirNamesMetricsAndCoverage)
{
    struct FontFact
    {
        const char* resource;
        const char* data;
        int size;
        const char *family, *fullName;
        int weight, ascender, descender;
        std::set<int> coverage;
    };

    // Arcade covers space to ']' and 'a' to 'z', so '^' to '`' and '{' onward are absent, while
    // Orbitron covers all printable ASCII from space to '~'.
    auto arcadeCoverage = range (' ', ']');
    const auto lower = range ('a', 'z');
    arcadeCoverage.insert (lower.begin(), lower.end());

    const FontFact facts[] {
        { "orbitronmedium_ttf", Images::orbitronmedium_ttf, Images::orbitronmedium_ttfSize, "Orbitron",
          "Orbitron-Medium", 500, 750, -250, range (' ', '~') },
        { "arcade_ttf", Images::arcade_ttf, Images::arcade_ttfSize, "Arcade", nullptr, 400, 800, -200, arcadeCoverage },
    };

    for (const auto& f : facts)
    {
        SCOPED_TRACE (f.resource);
        ASSERT_GT (f.size, 12);
        const TrueTypeFile font (f.data);
        // Asserting each table first keeps table() from throwing on a missing one.
        for (const auto* tag : { "head", "hhea", "OS/2", "name", "cmap", "glyf", "loca", "hmtx", "maxp" })
            ASSERT_TRUE (font.has (tag)) << tag;

        // Name ID 1 is the family and ID 2 the subfamily. A null fullName skips the ID 4 check.
        EXPECT_EQ (font.name (1), juce::String (f.family));
        EXPECT_EQ (font.name (2), juce::String ("Regular"));
        if (f.fullName != nullptr)
        {
            EXPECT_EQ (font.name (4), juce::String (f.fullName));
        }
        EXPECT_EQ (font.weightClass(), f.weight);
        EXPECT_EQ (font.unitsPerEm(), 1000);
        EXPECT_EQ (font.ascender(), f.ascender);
        EXPECT_EQ (font.descender(), f.descender);
        EXPECT_EQ (font.coverage(), f.coverage);
    }
}
