// The plug-in's editor. It is told every parameter change (and the phrase bar an
// instrument plays, as the pseudo-index 15000) and reflects it in its window.
#pragma once

class InstrumentEffect;

class InstrumentEditor {
public:
    static constexpr int kPhraseBarIndex = 15000;

    explicit InstrumentEditor(InstrumentEffect* effect);
    virtual ~InstrumentEditor();

    virtual void setParameter(int index, float value);

protected:
    InstrumentEffect* effect;
};
