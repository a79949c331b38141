// The numbers of the editor's pictures that its code names (the layout tables give
// the others as data).
#pragma once

namespace pictures {

constexpr int kSingleTrack = 110;   // track of a single slider, 90 x 12
constexpr int kSingleHandle = 111;  // its handle, 12 x 12
constexpr int kHighTrack = 113;     // track and handle of a range pair's high member
constexpr int kHighHandle = 114;
constexpr int kLowTrack = 115;      // track and handle of a range pair's low member
constexpr int kLowHandle = 116;
constexpr int kButtonOff = 117;
constexpr int kButtonOn = 119;
constexpr int kNameField = 146;     // a sample's file name
constexpr int kSemitoneOff = 147;
constexpr int kSemitoneOn = 148;
constexpr int kShortField = 149;    // the "pitch: " and "vol: " fields
constexpr int kFineTrack = 150;     // track of a fine-pitch slider
constexpr int kLabelPatch = 153;    // behind labels and value displays

}  // namespace pictures
