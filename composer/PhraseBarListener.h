// Told which phrase bar an instrument starts to play, at every bar crossing in
// Create mode: phraseBar is the phrase bar + 1 while the instrument loops, 0 while
// it composes live. Called on the audio thread: an implementation neither
// allocates nor waits.
#pragma once

class PhraseBarListener {
public:
    virtual ~PhraseBarListener() = default;

    virtual void phraseBarPlayed(int instrument, int phraseBar) = 0;
};
