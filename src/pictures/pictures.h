// pictures: what the scenes draw from and into, shared by the production that loads it and the
// scenes that use it: the picture list (file names and the indices the scenes name them by), the
// table of loaded pictures with the render buffer after them, and the screen buffer.
#pragma once

#include <cstdint>

#include "buffer/buffer.h"

constexpr int32_t renderwidth = 400;  // render buffer, pixels
// production_startup passes this pair to buffer_new, so the render buffer holds 400 * 300 =
// 120,000 pixels, whatever sizes the loaded pictures have. Valid rows run from 0 to 299 and valid
// columns from 0 to 399.
constexpr int32_t renderheight = 300;
// The screen has its own pair although both pairs are 400 by 300 here. Changing one does not
// change the other, so code that walks a buffer has to take its bounds from the pair that belongs
// to that buffer.
constexpr int32_t screenwidth = 400;  // video mode and screenbuffer, pixels
// Until the runtime attaches the screen surface, screenbuffer has null pixels and a size of 0 by
// 0, so these constants describe it only from that moment on.
constexpr int32_t screenheight = 300;

// Every picture in load order, X(INDEX, "file name"): PIC_INDEX is its place in `pictures`.
// The index enumeration and picture_filenames are both expanded from this one list.
#define VKR_PICTURES(X) \
    X(ASSEMBLY_PNG, "assembly.png") \
    X(COLON_PNG, "colon.png") \
    X(2002_PNG, "2002.png") \
    X(HELSINKI_PNG, "helsinki.png") \
    X(SHIPYARD1_JPG, "shipyard1.jpg") \
    X(ZU_PNG, "zu.png") \
    X(VELKOR_PNG, "velkor.png") \
    X(PRESENT_PNG, "present.png") \
    X(FACTORY1_JPG, "factory1.jpg") \
    X(FACTORY1_PNG, "factory1.png") \
    X(DESIGN1_PNG, "design1.png") \
    X(DESIGN2_PNG, "design2.png") \
    X(CROSSPLATFORM_PNG, "crossplatform.png") \
    X(DEMO_PNG, "demo.png") \
    X(OSTREL_PNG, "ostrel.png") \
    X(TRAFFIC1_JPG, "traffic1.jpg") \
    X(TRAFFIC2_JPG, "traffic2.jpg") \
    X(TRAFFIC3_JPG, "traffic3.jpg") \
    X(TRAFFIC4_JPG, "traffic4.jpg") \
    X(TRAFFIC5_JPG, "traffic5.jpg") \
    X(TRAFFIC6_JPG, "traffic6.jpg") \
    X(TRAFFIC7_JPG, "traffic7.jpg") \
    X(TRAFFIC8_JPG, "traffic8.jpg") \
    X(TRAFFIC_PNG, "traffic.png") \
    X(JAM_PNG, "jam.png") \
    X(INSTANT_PNG, "instant.png") \
    X(MOBILITY_PNG, "mobility.png") \
    X(TRAFFICBULLSHIT1_PNG, "trafficbullshit1.png") \
    X(TRAFFICBULLSHIT2_PNG, "trafficbullshit2.png") \
    X(BULLSHITWHITE_PNG, "bullshitwhite.png") \
    X(BULLSHITBLACK_PNG, "bullshitblack.png") \
    X(TRAIN_JPG, "train.jpg") \
    X(TRAIN_PNG, "train.png") \
    X(STRAIGHTELECTRIC_PNG, "straightelectric.png") \
    X(LOCOMOTIVES_PNG, "locomotives.png") \
    X(TAKE_PNG, "take.png") \
    X(YOU_PNG, "you.png") \
    X(THERE_PNG, "there.png") \
    X(BUT_PNG, "but.png") \
    X(WHERE_PNG, "where.png") \
    X(FACTORY2_JPG, "factory2.jpg") \
    X(FACTORY2SMALL1_PNG, "factory2small1.png") \
    X(FACTORY2SMALL2_PNG, "factory2small2.png") \
    X(FACTORY2SMALL3_PNG, "factory2small3.png") \
    X(ENERGY_PNG, "energy.png") \
    X(CRANE1_JPG, "crane1.jpg") \
    X(CRANE1SMALL1_PNG, "crane1small1.png") \
    X(CRANE1SMALL2_PNG, "crane1small2.png") \
    X(CRANE1SMALL3_PNG, "crane1small3.png") \
    X(MACHINERY_PNG, "machinery.png") \
    X(FACTORY3_JPG, "factory3.jpg") \
    X(FACTORY3SMALL1_PNG, "factory3small1.png") \
    X(FACTORY3SMALL2_PNG, "factory3small2.png") \
    X(FACTORY3SMALL3_PNG, "factory3small3.png") \
    X(ELECTRICITY_PNG, "electricity.png") \
    X(TRAFFIC9_JPG, "traffic9.jpg") \
    X(TRAFFIC9SMALL1_PNG, "traffic9small1.png") \
    X(TRAFFIC9SMALL2_PNG, "traffic9small2.png") \
    X(TRAFFIC9SMALL3_PNG, "traffic9small3.png") \
    X(TECHNOLOGY_PNG, "technology.png") \
    X(LAPTOP1_JPG, "laptop1.jpg") \
    X(LAPTOP2_JPG, "laptop2.jpg") \
    X(LAPTOP3_JPG, "laptop3.jpg") \
    X(LAPTOP4_JPG, "laptop4.jpg") \
    X(LAPTOP5_JPG, "laptop5.jpg") \
    X(LAPTOP6_JPG, "laptop6.jpg") \
    X(LAPTOP7_JPG, "laptop7.jpg") \
    X(LAPTOP8_JPG, "laptop8.jpg") \
    X(LAPTOP9_JPG, "laptop9.jpg") \
    X(LAPTOP10_JPG, "laptop10.jpg") \
    X(LAPTOP11_JPG, "laptop11.jpg") \
    X(LAPTOP12_JPG, "laptop12.jpg") \
    X(LAPTOP13_JPG, "laptop13.jpg") \
    X(LAPTOP14_JPG, "laptop14.jpg") \
    X(LAPTOP15_JPG, "laptop15.jpg") \
    X(LAPTOP16_JPG, "laptop16.jpg") \
    X(MOTHERBOARD_JPG, "motherboard.jpg") \
    X(MOBILE_PNG, "mobile.png") \
    X(COMPUTING_PNG, "computing.png") \
    X(WHENEVER_PNG, "whenever.png") \
    X(WHEREEVER_PNG, "whereever.png") \
    X(PHONE_JPG, "phone.jpg") \
    X(PHONEBOX_PNG, "phonebox.png") \
    X(GLOBALCOVERAGE_PNG, "globalcoverage.png") \
    X(FACTORY4_JPG, "factory4.jpg") \
    X(FACTORY4SMALL1_PNG, "factory4small1.png") \
    X(FACTORY4SMALL2_PNG, "factory4small2.png") \
    X(FACTORY4SMALL3_PNG, "factory4small3.png") \
    X(CRANE2_JPG, "crane2.jpg") \
    X(CRANE2SMALL1_PNG, "crane2small1.png") \
    X(CRANE2SMALL2_PNG, "crane2small2.png") \
    X(CRANE2SMALL3_PNG, "crane2small3.png") \
    X(POWERSTATION_JPG, "powerstation.jpg") \
    X(POWERSTATIONSMALL1_PNG, "powerstationsmall1.png") \
    X(POWERSTATIONSMALL2_PNG, "powerstationsmall2.png") \
    X(POWERSTATIONSMALL3_PNG, "powerstationsmall3.png") \
    X(TRAFFIC10_JPG, "traffic10.jpg") \
    X(TRAFFIC10SMALL1_PNG, "traffic10small1.png") \
    X(TRAFFIC10SMALL2_PNG, "traffic10small2.png") \
    X(TRAFFIC10SMALL3_PNG, "traffic10small3.png") \
    X(FUEL1_JPG, "fuel1.jpg") \
    X(FUEL2_JPG, "fuel2.jpg") \
    X(FUEL3_JPG, "fuel3.jpg") \
    X(FUEL4_JPG, "fuel4.jpg") \
    X(FUEL5_JPG, "fuel5.jpg") \
    X(FUEL6_JPG, "fuel6.jpg") \
    X(FUEL7_JPG, "fuel7.jpg") \
    X(FUEL8_JPG, "fuel8.jpg") \
    X(FUEL9_JPG, "fuel9.jpg") \
    X(TECHNOLOGY2_PNG, "technology2.png") \
    X(POSSIBILITY_PNG, "possibility.png") \
    X(ANSWER_PNG, "answer.png") \
    X(PROBLEMS_PNG, "problems.png") \
    X(BINARY_PNG, "binary.png") \
    X(EYE_JPG, "eye.jpg") \
    X(WHAT_PNG, "what.png") \
    X(ABOUT_PNG, "about.png") \
    X(THE_PNG, "the.png") \
    X(PROBLEMS2_PNG, "problems2.png") \
    X(OFTHE_PNG, "ofthe.png") \
    X(MIND_PNG, "mind.png") \
    X(STAIRS1_JPG, "stairs1.jpg") \
    X(STAIRS2_JPG, "stairs2.jpg") \
    X(STAIRS3_JPG, "stairs3.jpg") \
    X(STAIRS4_JPG, "stairs4.jpg") \
    X(STAIRS5_JPG, "stairs5.jpg") \
    X(STAIRS6_JPG, "stairs6.jpg") \
    X(STAIRS7_JPG, "stairs7.jpg") \
    X(STAIRS8_JPG, "stairs8.jpg") \
    X(STAIRS9_JPG, "stairs9.jpg") \
    X(STAIRS10_JPG, "stairs10.jpg") \
    X(STAIRS11_JPG, "stairs11.jpg") \
    X(STAIRS12_JPG, "stairs12.jpg") \
    X(STAIRS13_JPG, "stairs13.jpg") \
    X(STAIRS14_JPG, "stairs14.jpg") \
    X(STAIRS15_JPG, "stairs15.jpg") \
    X(FEAR_PNG, "fear.png") \
    X(INSECURITY_PNG, "insecurity.png") \
    X(LONELINESS_PNG, "loneliness.png") \
    X(INSANITY_PNG, "insanity.png") \
    X(BASEMENT1_JPG, "basement1.jpg") \
    X(BASEMENT2_JPG, "basement2.jpg") \
    X(BASEMENT3_JPG, "basement3.jpg") \
    X(BASEMENT4_JPG, "basement4.jpg") \
    X(BASEMENT5_JPG, "basement5.jpg") \
    X(BASEMENT6_JPG, "basement6.jpg") \
    X(BASEMENT7_JPG, "basement7.jpg") \
    X(BASEMENT8_JPG, "basement8.jpg") \
    X(BASEMENT9_JPG, "basement9.jpg") \
    X(BASEMENT10_JPG, "basement10.jpg") \
    X(BASEMENT11_JPG, "basement11.jpg") \
    X(BASEMENT12_JPG, "basement12.jpg") \
    X(BASEMENT13_JPG, "basement13.jpg") \
    X(BASEMENT14_JPG, "basement14.jpg") \
    X(BASEMENT15_JPG, "basement15.jpg") \
    X(ELEVATOR1_JPG, "elevator1.jpg") \
    X(ELEVATOR2_JPG, "elevator2.jpg") \
    X(ELEVATOR3_JPG, "elevator3.jpg") \
    X(ELEVATOR4_JPG, "elevator4.jpg") \
    X(ELEVATOR5_JPG, "elevator5.jpg") \
    X(ELEVATOR6_JPG, "elevator6.jpg") \
    X(ELEVATOR7_JPG, "elevator7.jpg") \
    X(ELEVATOR8_JPG, "elevator8.jpg") \
    X(ELEVATOR9_JPG, "elevator9.jpg") \
    X(HARVIK1_JPG, "harvik1.jpg") \
    X(HARVIK2_JPG, "harvik2.jpg") \
    X(HARVIK3_JPG, "harvik3.jpg") \
    X(HARVIK4_JPG, "harvik4.jpg") \
    X(HARVIK5_JPG, "harvik5.jpg") \
    X(HARVIK6_JPG, "harvik6.jpg") \
    X(HARVIK7_JPG, "harvik7.jpg") \
    X(HARVIK8_JPG, "harvik8.jpg") \
    X(LAPINKULTA_JPG, "lapinkulta.jpg") \
    X(LAPINKULTASMALL1_PNG, "lapinkultasmall1.png") \
    X(LAPINKULTASMALL2_PNG, "lapinkultasmall2.png") \
    X(LAPINKULTASMALL3_PNG, "lapinkultasmall3.png") \
    X(LAPINKULTASMALL4_PNG, "lapinkultasmall4.png") \
    X(LAPINKULTASMALL5_PNG, "lapinkultasmall5.png") \
    X(LAPINKULTASMALL6_PNG, "lapinkultasmall6.png") \
    X(LAPINKULTASMALL7_PNG, "lapinkultasmall7.png") \
    X(LAPINKULTASMALL8_PNG, "lapinkultasmall8.png") \
    X(LAPINKULTASMALL9_PNG, "lapinkultasmall9.png") \
    X(LAPINKULTASMALL10_PNG, "lapinkultasmall10.png") \
    X(LAPINKULTASMALL11_PNG, "lapinkultasmall11.png") \
    X(LAPINKULTASMALL12_PNG, "lapinkultasmall12.png") \
    X(BEER_JPG, "beer.jpg") \
    X(WATER1_JPG, "water1.jpg") \
    X(WATER2_JPG, "water2.jpg") \
    X(WATER3_JPG, "water3.jpg") \
    X(WATER4_JPG, "water4.jpg") \
    X(PEACEOFMIND_PNG, "peaceofmind.png") \
    X(ESCAPINGREALITY_PNG, "escapingreality.png") \
    X(HELP1_JPG, "help1.jpg") \
    X(HELP2_JPG, "help2.jpg") \
    X(HELP3_JPG, "help3.jpg") \
    X(HELP4_JPG, "help4.jpg") \
    X(CREDITS_PNG, "credits.png") \
    X(KODE_PNG, "kode.png") \
    X(GFX_PNG, "gfx.png") \
    X(MUSIK_PNG, "musik.png") \
    X(DESIGN_PNG, "design.png") \
    X(HARVIK_PNG, "harvik.png") \
    X(THANKS_PNG, "thanks.png") \
    X(INSPIRATION_PNG, "inspiration.png") \
    X(PLARN_PNG, "plarn.png") \
    X(DORWELLE_PNG, "dorwelle.png") \
    X(SUPPORT_PNG, "support.png") \
    X(QUELBO_PNG, "quelbo.png") \
    X(VKR_PNG, "vkr.png") \
    X(DESIGN3_PNG, "design3.png") \
    X(DESIGN4_PNG, "design4.png") \
    X(DESIGN5_JPG, "design5.jpg") \
    X(DESIGN6_JPG, "design6.jpg") \
    X(DESIGN7_JPG, "design7.jpg") \
    X(DESIGN8_JPG, "design8.jpg") \
    X(SYMBOL_PNG, "symbol.png") \
    X(MIXER1_JPG, "mixer1.jpg") \
    X(MIXER2_JPG, "mixer2.jpg") \
    X(MIXER3_JPG, "mixer3.jpg") \
    X(MIXER4_JPG, "mixer4.jpg") \
    X(EPS_JPG, "eps.jpg") \
    X(X51_JPG, "x51.jpg") \
    X(X52_JPG, "x52.jpg") \
    X(ENDSCREEN_PNG, "endscreen.png")

// Pasting PIC_ in front turns each symbol into one enumerator and drops the file name. The prefix
// is also what makes 2002_PNG usable: it starts with a digit and is no identifier by itself, but
// PIC_2002_PNG is. An operand of ## is not macro-expanded first, so a symbol that happens to match
// some macro's name still gives the expected enumerator.
#define VKR_PICTURE_INDEX(symbol, file) PIC_##symbol,
// Enumerators count up from 0 without gaps, which is what lets them index the picture table
// directly. A new picture in the middle of the list raises every later index by one, so scenes
// must use the names and not bare numbers, and a run such as the laptop pictures can be stepped
// through by adding to its first index only while its entries stay adjacent and in order.
enum picture_index : int32_t {
    // Each expanded entry brings its own trailing comma, so the count can follow directly and
    // needs no value of its own. The list has 224 entries: PIC_ASSEMBLY_PNG is 0,
    // PIC_ENDSCREEN_PNG is 223 and PIC_COUNT is therefore 224.
    VKR_PICTURES(VKR_PICTURE_INDEX)
    PIC_COUNT // the render buffer follows the last picture
};
#undef VKR_PICTURE_INDEX

// The declaration gives no array length, so sizeof cannot be used on it here. production_startup
// counts the names up to the first null, which means a null placed earlier would cut off all
// pictures behind it. A name's position must equal its PIC_ index, or scenes would draw the wrong
// picture.
extern const char *const picture_filenames[]; // PIC_COUNT names and a null

// The screen as a buffer over the screen surface's pixels (not owned), screenwidth x
// screenheight; the runtime points it at the screen before the first frame.
extern buffer screenbuffer;

// Both the table and the buffers it points to belong to the production: production_startup
// allocates the table and production_shutdown frees every entry and then the table. Scenes only
// borrow these pointers and must not free them or use them after shutdown. The entries start out
// null and are filled during start-up, the render buffer last.
extern buffer **pictures;  // npictures entries: the pictures, then the render buffer
// With 224 pictures this is 225, and the render buffer sits at index 224, the same value as
// PIC_COUNT. It is set before the table is allocated and loaded, so a value above 0 does not yet
// prove that the entries are filled. A loop over the pictures alone should stop at PIC_COUNT,
// since going up to npictures takes in the render buffer too.
extern int32_t npictures;  // PIC_COUNT + 1 once the production has started, else 0

// The render buffer, the entry after the last picture.
inline buffer *renderbuffer() { return pictures[npictures - 1]; }
