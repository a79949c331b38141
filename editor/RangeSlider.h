// The editor's horizontal bitmap slider. It may be one member of a low/high range
// pair: pressing the track between the two handles drags both together, keeping
// the span and never leaving 0..1. It keeps its value display current, also when
// the editor sets its value, and a value set from outside is stored as it is
// (drawn at the track's end when it lies outside 0..1) and notifies no one.
#pragma once

#include "platform/gui/CColor.h"
#include "platform/gui/CHorizontalSlider.h"

class ValueLabel;

class RangeSlider : public gui::CHorizontalSlider {
public:
    RangeSlider(const gui::CRect& size, gui::CControlListener* listener, int32_t tag, int minPos, int maxPos,
                gui::CBitmap* handle, gui::CBitmap* track, gui::CPoint offset = {});

    void setLowPartner(RangeSlider* slider) { lowPartner = slider; }
    void setHighPartner(RangeSlider* slider) { highPartner = slider; }
    RangeSlider* getLowPartner() const { return lowPartner; }
    RangeSlider* getHighPartner() const { return highPartner; }

    void setValue(float v) override;
    // Makes the value display of this slider and partner (its high member, or null).
    // The display becomes the listener of both and passes their changes on to this
    // slider's listener. The caller adds it to a container.
    ValueLabel* createDisplay(RangeSlider* partner, int width, float maximum, bool integer, const char* unit,
                              gui::CBitmap* bitmap, gui::CColor color, int fontSize);
    ValueLabel* getDisplay() const { return display; }
    void notify() { notifyListener(); }
    float getHandleFraction() const { return handleFraction; }

    bool onMouseDown(gui::CPoint where, int buttons) override;
    void onMouseMoved(gui::CPoint where, int buttons) override;
    void onMouseUp(gui::CPoint where, int buttons) override;

private:
    // Position along the travel in value units.
    float positionOf(gui::CPoint where) const;
    void movePair(gui::CPoint where, int buttons);

    float handleFraction;
    ValueLabel* display = nullptr;  // not owned
    RangeSlider* lowPartner = nullptr;
    RangeSlider* highPartner = nullptr;

    bool pairDrag = false;
    float pressPosition = 0.0f;
    float pressLow = 0.0f;
    float pressHigh = 0.0f;
};
