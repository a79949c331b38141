// The colours of the editor's look: dark brushed metal with recessed blue-black
// panels, steel handles, blue lit buttons and orange for the title strip's
// active switches. The editor draws its text on top in blue, (90, 165, 255),
// and its panel titles in (85, 142, 250); everything text sits on is dark.
#pragma once

#include "Colour.h"

namespace palette {

// The faceplate around the panels.
constexpr Colour plateTop{60, 63, 72};
constexpr Colour plateBottom{42, 45, 52};
constexpr Colour plateShadow{9, 10, 13};
constexpr Colour plateHighlight{78, 83, 94};

// Panels: one flat face colour, so that the label patches (picture 153) and the
// track pictures sit on it invisibly; the header band carries the title.
constexpr Colour panelFace{21, 25, 33};
constexpr Colour headerTop{34, 41, 54};
constexpr Colour headerBottom{26, 31, 41};
constexpr Colour headerRule{10, 12, 16};
constexpr Colour panelEdge{7, 8, 11};
constexpr Colour panelLight{50, 58, 74};
constexpr Colour panelDark{13, 16, 21};

// Recessed fields and grooves.
constexpr Colour well{11, 13, 18};
constexpr Colour wellShadow{4, 5, 7};
constexpr Colour wellLight{48, 56, 72};
constexpr Colour tick{58, 68, 88};

// Steel of the handles and button caps.
constexpr Colour steelLight{226, 231, 240};
constexpr Colour steelDark{122, 131, 148};
constexpr Colour steelEdge{14, 16, 21};
constexpr Colour capTop{70, 76, 88};
constexpr Colour capBottom{40, 44, 52};

// Light: the blue of the lit buttons and symbols, the orange of the active title
// switches and the warm rim of the bar being played.
constexpr Colour blue{90, 165, 255};
constexpr Colour blueBright{196, 226, 255};
constexpr Colour blueDeep{38, 104, 214};
constexpr Colour orange{255, 148, 0};
constexpr Colour orangeBright{255, 216, 150};
constexpr Colour orangeDeep{214, 96, 0};
constexpr Colour playRim{255, 222, 120};

// The keyboard.
constexpr Colour ivoryLeft{170, 175, 186};
constexpr Colour ivoryRight{236, 238, 243};
constexpr Colour ebonyLeft{12, 13, 16};
constexpr Colour ebonyRight{64, 69, 80};
constexpr Colour keyGap{40, 43, 52};

}  // namespace palette
