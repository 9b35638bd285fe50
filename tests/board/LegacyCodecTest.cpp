/*
 * Pins down the text form of board data, from single bytes up to whole lists. A record is packed
 * into a fixed run of little-endian bytes and written as base64; lists join such records with
 * separators that the base64 alphabet does not contain. The record tests compare exact bytes,
 * while the list tests build their expected text from Serialize and so rely on the record tests
 * holding. Readers return an empty optional for input they refuse, and the list readers also log
 * which kind of record failed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "board/BlockDataObject.h"
#include "board/ByteRecord.h"
#include "board/DataParsingManager.h"
#include "board/TileDataObject.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "support/EngineHarness.h"

using engine::Debug;
using testing_support::EngineHarness;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A failed decode is recorded but does not stop the test; the empty result then goes on to the
// caller's own comparison.
Bytes Decoded(const std::string& text) {
    auto bytes = ByteRecord::DecodeBase64(text);
    EXPECT_TRUE(bytes.has_value()) << text;
    return bytes.value_or(Bytes{});
}

// The high and low bytes differ in each positive number, so a swapped byte order or a misplaced
// field changes the output. The one negative value, -2, must come out as FE FF, and one flag is
// false among three true ones.
BlockDataObject EveryBlockField() {
    BlockDataObject b;
    b.blockType = 0x0102;
    b.colorType = -2;
    b.obstacleType = 0x0304;
    b.positionX = 0x0506;
    b.positionY = 0x0708;
    b.isObstacle = true;
    b.isSwappable = false;
    b.isShufflable = true;
    b.isDroppable = true;
    b.modeIndex = 0x090A;
    b.obstacleLayerType = 0x0B0C;
    return b;
}

// Input lengths 0 to 6 cover each padding case: one byte left over gives two '=', two bytes give
// one, and a full group of three gives none. The bytes FB FF split into the six-bit values 62, 63
// and 60, which reach '+' and '/', the last two symbols of the alphabet.
TEST(Base64, MatchesTheStandardAlphabetAndPadding) {
    const auto encode = [](std::string_view s) {
        return ByteRecord::EncodeBase64(Bytes(s.begin(), s.end()));
    };
    EXPECT_EQ(encode(""), "");
    EXPECT_EQ(encode("f"), "Zg==");
    EXPECT_EQ(encode("fo"), "Zm8=");
    EXPECT_EQ(encode("foo"), "Zm9v");
    EXPECT_EQ(encode("foob"), "Zm9vYg==");
    EXPECT_EQ(encode("fooba"), "Zm9vYmE=");
    EXPECT_EQ(encode("foobar"), "Zm9vYmFy");
    EXPECT_EQ(ByteRecord::EncodeBase64(Bytes{0xFB, 0xFF}), "+/8=");
    EXPECT_EQ(Decoded("+/8="), (Bytes{0xFB, 0xFF}));
    EXPECT_EQ(Decoded("Zm9v\r\nYmFy"), (Bytes{'f', 'o', 'o', 'b', 'a', 'r'})) << "line breaks are skipped";
}

TEST(Base64, RefusesTextThatIsNotBase64) {
    // The refused forms are lengths that are no multiple of four, the URL-safe symbols '-' and
    // '_', a lone symbol with too few bits for a byte, padding at the front or in the middle, data
    // after padding, a control character, and bytes above 0x7F, which are negative where char is
    // signed.
    for (const char* bad : {"Zm9", "Zm9vY", "Zm-v", "Zm_v", "Z===", "=Zm9", "Zm=v", "Zg==Zg==", "Zm9v\x01", "ÿÿÿÿ"}) {
        EXPECT_FALSE(ByteRecord::DecodeBase64(bad).has_value()) << bad;
    }
}

TEST(BlockDataObject, KnownRecordHasTheDocumentedBytes) {
    BlockDataObject block;
    block.blockType = 1;
    block.positionX = 2;
    block.positionY = 3;

    const std::string text = BlockDataObject::Serialize(block);
    // 18 bytes are six full groups of three, so the text is 6 * 4 = 24 characters and needs no
    // padding.
    EXPECT_EQ(text.size(), 24u);
    EXPECT_EQ(text.find('='), std::string::npos);
    EXPECT_EQ(Decoded(text), (Bytes{0x01, 0, 0, 0, 0, 0, 0x02, 0, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    const auto back = BlockDataObject::DeSerialize(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, block);
}

// Five 16-bit numbers fill bytes 0 to 9, the four flags take one byte each at 10 to 13, and two
// more numbers end the record at byte 17.
TEST(BlockDataObject, EveryFieldSitsAtItsOffsetLittleEndian) {
    const Bytes bytes = Decoded(BlockDataObject::Serialize(EveryBlockField()));
    // obstacleLayerType is written last, after modeIndex, whatever the field order.
    EXPECT_EQ(bytes, (Bytes{0x02, 0x01, 0xFE, 0xFF, 0x04, 0x03, 0x06, 0x05, 0x08, 0x07, 1, 0, 1, 1, 0x0A, 0x09,
                            0x0C, 0x0B}));
}

TEST(BlockDataObject, RoundTripsExtremeValues) {
    // The minimum and -1 check that the sign survives the trip through unsigned bytes. The flags
    // are false only for v = 0, so both of their values are covered too.
    for (const std::int16_t v : {std::numeric_limits<std::int16_t>::min(), std::int16_t{-1}, std::int16_t{0},
                                 std::numeric_limits<std::int16_t>::max()}) {
        BlockDataObject b;
        b.blockType = b.colorType = b.obstacleType = b.obstacleLayerType = v;
        b.positionX = b.positionY = b.modeIndex = v;
        b.isObstacle = b.isSwappable = b.isShufflable = b.isDroppable = v != 0;
        EXPECT_EQ(BlockDataObject::DeSerialize(BlockDataObject::Serialize(b)), b) << v;
    }
}

TEST(BlockDataObject, ReadsAnyNonZeroFlagAsTrueAndIgnoresTrailingBytes) {
    // Three bytes more than the 18 of a record.
    Bytes bytes(21, 0);
    bytes[10] = 0x02;  // isObstacle
    bytes[13] = 0xFF;  // isDroppable
    bytes[18] = 0x7F;  // past the record
    const auto block = BlockDataObject::DeSerialize(ByteRecord::EncodeBase64(bytes));
    ASSERT_TRUE(block.has_value());
    EXPECT_TRUE(block->isObstacle);
    EXPECT_FALSE(block->isSwappable);
    EXPECT_FALSE(block->isShufflable);
    EXPECT_TRUE(block->isDroppable);
}

TEST(BlockDataObject, RefusesShortOrInvalidText) {
    // One byte short of a record. Empty text decodes to no bytes and is refused as well, "b1" is
    // not a whole base64 group, and the last string ends in a character outside the alphabet.
    EXPECT_FALSE(BlockDataObject::DeSerialize(ByteRecord::EncodeBase64(Bytes(17, 0))).has_value());
    EXPECT_FALSE(BlockDataObject::DeSerialize("").has_value());
    EXPECT_FALSE(BlockDataObject::DeSerialize("b1").has_value());
    EXPECT_FALSE(BlockDataObject::DeSerialize("AQAAAAAAAgADAAAAAAAAAAA!").has_value());
}

// A tile takes 11 bytes, five 16-bit numbers and one flag. That is three full groups and two bytes
// over, hence 16 characters with a single '='. Ten bytes would lack the flag and are refused.
TEST(TileDataObject, RecordLayoutAndTextLength) {
    TileDataObject tile;
    tile.tileType = 0x0102;
    tile.topLayerType = -1;
    tile.positionX = 4;
    tile.positionY = 8;
    tile.tileIndex = 7;
    tile.isDropStartPoint = true;

    const std::string text = TileDataObject::Serialize(tile);
    EXPECT_EQ(text.size(), 16u);
    EXPECT_EQ(text.find('='), 15u) << "one '=' and only at the end";
    EXPECT_EQ(Decoded(text), (Bytes{0x02, 0x01, 0xFF, 0xFF, 0x04, 0, 0x08, 0, 0x07, 0x00, 0x01}));
    EXPECT_EQ(TileDataObject::DeSerialize(text), tile);

    EXPECT_FALSE(TileDataObject::DeSerialize(ByteRecord::EncodeBase64(Bytes(10, 0))).has_value());
}

class DataParsingManagerTest : public ::testing::Test {
protected:
    // The singletons are reset before the scene loads, so that Instance() yields the parser this
    // scene creates and not one from an earlier test. The captured lines are cleared last, because
    // some tests assert that nothing was logged and must not see output from loading.
    void SetUp() override {
        ResetSingletonsForTest();
        h.LoadScene("GamePlay_Dorvane", [](engine::Scene&) {
            engine::GameObject::Create("DataParsingManager")->AddComponent<DataParsingManager>();
        });
        parser = DataParsingManager::Instance();
        ASSERT_NE(parser, nullptr);
        Debug::ClearCapturedLines();
    }
    void TearDown() override { ResetSingletonsForTest(); }

    // Blocks built here differ only in position, so a list read back in the wrong order does not
    // compare equal.
    static BlockDataObject Block(std::int16_t x, std::int16_t y) {
        BlockDataObject b = EveryBlockField();
        b.positionX = x;
        b.positionY = y;
        return b;
    }

    EngineHarness h;
    DataParsingManager* parser = nullptr;
};

TEST_F(DataParsingManagerTest, BlockAndTileListsJoinWithUnderscoreAndReadBack) {
    const std::vector<BlockDataObject> blocks = {Block(0, 0), Block(1, 2), Block(8, 8)};
    const std::string text = parser->ConvertBlockDataObjectListToText(blocks);
    EXPECT_EQ(text, BlockDataObject::Serialize(blocks[0]) + "_" + BlockDataObject::Serialize(blocks[1]) + "_" +
                        BlockDataObject::Serialize(blocks[2]));
    EXPECT_EQ(parser->ConvertTextToBlockDataObjectList(text), blocks);

    TileDataObject tile;
    tile.tileIndex = 3;
    const std::vector<TileDataObject> tiles = {tile, TileDataObject{}};
    const std::string tileText = parser->ConvertTileDataObjectListToText(tiles);
    EXPECT_EQ(tileText.size(), 16u + 1u + 16u);
    EXPECT_EQ(parser->ConvertTextToTileDataObjectList(tileText), tiles);

    // The vector type is spelled out because a bare {} would also fit the overload that takes a
    // list of lists.
    EXPECT_EQ(parser->ConvertBlockDataObjectListToText(std::vector<BlockDataObject>{}), "");
    EXPECT_TRUE(Debug::CapturedLines().empty());
}

TEST_F(DataParsingManagerTest, ListReadersFailWholeOnAnyBadPiece) {
    const std::string good = BlockDataObject::Serialize(Block(1, 1));
    const std::string goodTile = TileDataObject::Serialize(TileDataObject{});
    // Separators at either end or doubled leave an empty piece, which counts as a bad record. The
    // tile record is valid base64 but has 11 bytes where a block needs 18. Empty text is refused
    // too, so an empty block list can be written as "" but not read back by this reader.
    for (const std::string& bad : {std::string(), good + "_", "_" + good, good + "__" + good, good + "_b1/b2",
                                   good + "_" + goodTile, std::string("1/2/3/bn/0")}) {
        SCOPED_TRACE("'" + bad + "'");
        // Without this, a line logged by an earlier bad string would satisfy the check for the
        // current one.
        Debug::ClearCapturedLines();
        EXPECT_FALSE(parser->ConvertTextToBlockDataObjectList(bad).has_value());
        EXPECT_TRUE(Debug::HasLine("[DataParsingManager] block record"));
    }
    EXPECT_FALSE(parser->ConvertTextToTileDataObjectList("").has_value());
    // Eight characters hold only 6 of the 11 bytes. The log counts records from 0, so the second
    // one is reported as 1.
    EXPECT_FALSE(parser->ConvertTextToTileDataObjectList(goodTile + "_" + goodTile.substr(0, 8)).has_value());
    EXPECT_TRUE(Debug::HasLine("[DataParsingManager] tile record 1"));
}

TEST_F(DataParsingManagerTest, ListsOfBlockListsKeepTheirEmptyEntries) {
    // Five lists need four '&' signs. The empty ones at the start, middle and end leave nothing
    // between them, which gives "&", "&&" and "&" around the two filled lists.
    const std::vector<std::vector<BlockDataObject>> lists = {{}, {Block(0, 1), Block(0, 2)}, {}, {Block(5, 5)}, {}};
    const std::string text = parser->ConvertBlockDataObjectListToText(lists);
    EXPECT_EQ(text, "&" + BlockDataObject::Serialize(Block(0, 1)) + "_" + BlockDataObject::Serialize(Block(0, 2)) +
                        "&&" + BlockDataObject::Serialize(Block(5, 5)) + "&");
    EXPECT_EQ(parser->ConvertTextToExtraBlockDataObjectList(text), lists);

    // Here empty text is valid and means one list with no blocks, unlike in the reader for a
    // single list.
    EXPECT_EQ(parser->ConvertTextToExtraBlockDataObjectList(""), (std::vector<std::vector<BlockDataObject>>{{}}));
    // The text already starts with '&', so cutting it off and putting it back changes nothing;
    // only the added piece is bad. "AAAA" is proper base64 but gives three bytes, too few for a
    // record.
    EXPECT_FALSE(parser->ConvertTextToExtraBlockDataObjectList("&" + text.substr(1) + "&AAAA").has_value())
        << "an empty list is fine, a bad record is not";
}

// An item reads special^color^obstacle:rate. Items of one list are joined by '_' and lists by '&',
// so the empty middle list shows up as "&&". Negative numbers keep their sign.
TEST_F(DataParsingManagerTest, DropRateText) {
    const auto item = [](std::int32_t special, std::int32_t color, std::int32_t obstacle, std::int16_t rate) {
        DropObjectItem d;
        d.dropObjectType.specialType = special;
        d.dropObjectType.colorType = color;
        d.dropObjectType.obstacleType = obstacle;
        d.dropRate = rate;
        return d;
    };
    EXPECT_EQ(parser->ConvertDropRateToText({}), "");
    EXPECT_EQ(parser->ConvertDropRateToText({{item(1, 0, -1, 30)}}), "1^0^-1:30");
    EXPECT_EQ(parser->ConvertDropRateToText({{item(1, 0, -1, 30), item(1, 4, -1, 70)}, {}, {item(2, -2, 7, -5)}}),
              "1^0^-1:30_1^4^-1:70&&2^-2^7:-5");
    EXPECT_EQ(parser->ConvertDropRateToText({{DropObjectItem{}}}), "1^-2^-1:0") << "the type's defaults are NONE";
}

// Goals use the same item form with the count in place of the rate. Fields left unset print their
// defaults, so red shows special 1 and obstacle -1.
TEST_F(DataParsingManagerTest, GoalListText) {
    CollectObject red;
    red.collectObjectType.colorType = 0;
    red.collectCount = 20;
    CollectObject jam;
    jam.collectObjectType.colorType = 2;
    jam.collectObjectType.obstacleType = 2;
    jam.collectCount = 5;
    EXPECT_EQ(parser->ConvertCollectListToText({red, jam}), "1^0^-1:20_1^2^2:5");
    EXPECT_EQ(parser->ConvertCollectListToText({}), "");
}

// The self-check uses the same three field values as the known-record test, so the expected line
// can be built with Serialize. Flags are logged as words, not as 0 or 1.
TEST_F(DataParsingManagerTest, SelfCheckLogsTheRecordAndItsDecodedFields) {
    parser->TestBinaryCheck();
    BlockDataObject block;
    block.blockType = 1;
    block.positionX = 2;
    block.positionY = 3;
    EXPECT_TRUE(Debug::HasLine(BlockDataObject::Serialize(block)));
    EXPECT_TRUE(Debug::HasLine("blockType 1 positionX 2 positionY 3 isObstacle False"));
}

} // namespace
