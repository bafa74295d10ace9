/*
 * Holds the object icons as constant data: rows of letters paired with a palette, where a letter's
 * distance from 'a' picks the colour and a dot leaves the pixel unpainted. The descriptors at the
 * end tie a row table, its height and its palette to the map row where the drawing starts, so
 * blank rows above an icon need not be stored. The tables are private here and the descriptors
 * only point into them, so other code reaches the pixels through the descriptors alone.
 */
#include "render/icon_maps.h"

namespace lake {

namespace {
// BASS and CORE are one stone drawn in two seven-step ramps.
const char* const kStoneRows[] = {
    "...........aaaaaa............",
    ".........abbbaaacccc.........",
    "........abaaccccccddd........",
    ".......aacccccddddddee.......",
    "......acccdddddddeeeeef......",
    "......cdddddeeeeeeeefff......",
    "......deeeeeeeefffffffg......",
    ".......effffffffffffgg.......",
    ".........ggggggggggg.........",
};
// Letters are numbered by first appearance in the rows, not by brightness: 'b' is index 1 and the
// lightest tone, 'g' is index 6 and the darkest. Both stone ramps need all seven entries, since
// IconMap carries no palette length to check a letter against.
const std::uint32_t kBassPalette[] = {0x8491A4, 0xC0C6CE, 0x55627B, 0x3C465E, 0x28324B, 0x172039, 0x0B1325};
const std::uint32_t kCorePalette[] = {0xF5EBDD, 0xFFF9E9, 0xE9DDD1, 0xD3C4BF, 0xB6A8AA, 0x92899A, 0x535671};

const char* const kGlassRows[] = {
    "...........aaaaaa............",
    ".........abcbbdddeee.........",
    "........acbbdeeeeffff........",
    ".......abedeeffffffffg.......",
    "......ddeeffffgggggffeh......",
    "......eeffgggggffeedadh......",
    "......fggggffeddaaaadgh......",
    ".......ggfeedddddeefgh.......",
    ".........iihhgggghii.........",
};
const std::uint32_t kGlassPalette[] = {0xC0EAFF, 0xDDF6FF, 0xF5FFFF, 0x98D8F6, 0x7BBFE8,
                                       0x5CA7DA, 0x3E88BF, 0x29679B, 0x18446E};

// Eleven rows from map row 4 end at row 14, the same bottom row as the stones and the glass (6 + 9
// - 1), so the icons share a base line.
const char* const kPulseRows[] = {
    "..............a..............",
    "..........b..aba..b..........",
    "..........abcbbbcba..........",
    "........b.cbccbccbc.b........",
    "........abcdcbabcdcba........",
    ".........cbcdcbcdcbc.........",
    ".........dccdcccdccd.........",
    "........eeeddfffddeeg........",
    "......eggghhdddddhggggh......",
    ".......hhhggggghgghhhh.......",
    "..........iiiiiiiii..........",
};
const std::uint32_t kPulsePalette[] = {0xFFE2CE, 0xFFBAC0, 0xE5879D, 0xB55675, 0x96B99A,
                                       0x873F61, 0x63978A, 0x306364, 0x183A48};

const char* const kEchoRows[] = {
    ".......aab........aaaaa......",
    ".....aa...ccdddd.e....fff....",
    "...fff....ccgggggghi.........",
    ".......aaehhhhhhhhheaa.......",
    "......a.....e....e....aa.....",
    ".....a.....a......a.....a....",
    "....a......a......a.....fff..",
    "..fff.....a........a.........",
    "..........a........a.........",
    "........fff........fff.......",
};
const std::uint32_t kEchoPalette[] = {0x819C9D, 0xFFEFD0, 0xFFD594, 0xACD7BB, 0xB7B193,
                                      0xA9D2CE, 0x77ABA8, 0x302A3E, 0xC3E6BA};

// The flame takes map rows 2 to 7. The body below it fills rows 8 to 14 with the same outline as
// the unlit body, so the candle does not jump when it is switched; edit both outlines together.
const char* const kFxLitRows[] = {
    "...............a.............",
    "..............aa.............",
    ".............abca............",
    ".............abca............",
    ".............dabd............",
    "..............ed.............",
    "...........fggeggg...........",
    "..........gbbbebbbg..........",
    ".........gbbbbbbbggf.........",
    ".........ffgggggfffh.........",
    ".........hfffffffhhi.........",
    "..........hhhhhhhhi..........",
    "...........iiiiiie...........",
};
const std::uint32_t kFxLitPalette[] = {0xFFAE51, 0xFFF2C6, 0xFFFCE9, 0xFF803E, 0x6A3B47,
                                       0xF2BC88, 0xFFDCA2, 0xD88F72, 0xAE6661};

const char* const kFxUnlitRows[] = {
    ".............a...............",
    "..............a..............",
    "...........bccaccc...........",
    "..........cdddadddc..........",
    ".........cdddddddccb.........",
    ".........bbcccccbbbe.........",
    ".........ebbbbbbbeef.........",
    "..........eeeeeeeef..........",
    "...........ffffffa...........",
};
const std::uint32_t kFxUnlitPalette[] = {0x302438, 0xB69B9C, 0xDBC0B3, 0xE5D6CB, 0x957780, 0x675263};

const char* const kRadioRows[] = {
    "......................aa.....",
    "......................aa.....",
    ".....................b.......",
    "....................b........",
    "........cdddddddddddc........",
    "........ceeeeeeeeeeec........",
    "........cefgfgfehhhec........",
    "........cefgfgfeeeeec........",
    "........cefgfgfeeiiec........",
    "...jjjjjjjjjjjklllllllllll...",
    "....jjjjjjjjjmmklllllllll....",
    ".....jjjjjjjmmmmklllllll.....",
    "......jjjjjmmmmmmklllll......",
    ".......jjjmmmmmmmmklll.......",
    "........jmmmmmmmmmmkl........",
    "........nnnnnnnnnnnnn........",
};
// Fourteen entries for 'a' to 'n': the bottom row's 'n' is index 13, the last one.
const std::uint32_t kRadioPalette[] = {0xEAFFFF, 0xACC7DD, 0x242137, 0xFFBE83, 0xCC6C54, 0x432E3D, 0x905453,
                                       0x64FFE1, 0xFFDDA2, 0xFFF9DF, 0x8597BC, 0xB5CAE0, 0xEFFBFF, 0x7D98B6};

// Taking the array by reference keeps its length in the type, so the height follows the table when
// rows are added. A plain pointer would not compile here.
template <std::size_t N>
constexpr int rowCount(const char* const (&)[N]) {
    return static_cast<int>(N);
}
} // namespace

// The extern declarations in the header give these constants external linkage; a namespace-level
// const would otherwise stay local to this file.
const IconMap kIconBass{6, rowCount(kStoneRows), kStoneRows, kBassPalette};
const IconMap kIconCore{6, rowCount(kStoneRows), kStoneRows, kCorePalette};
const IconMap kIconGlass{6, rowCount(kGlassRows), kGlassRows, kGlassPalette};
const IconMap kIconPulse{4, rowCount(kPulseRows), kPulseRows, kPulsePalette};
const IconMap kIconEcho{6, rowCount(kEchoRows), kEchoRows, kEchoPalette};
const IconMap kIconFxLit{2, rowCount(kFxLitRows), kFxLitRows, kFxLitPalette};
// Starts four rows lower than the lit map because there is no flame: its body begins at 6 + 2 = 8,
// just as the lit one does at 2 + 6.
const IconMap kIconFxUnlit{6, rowCount(kFxUnlitRows), kFxUnlitRows, kFxUnlitPalette};
const IconMap kIconRadio{0, rowCount(kRadioRows), kRadioRows, kRadioPalette};

} // namespace lake
