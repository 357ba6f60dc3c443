// The experience-booster button of the home screen: visible while the
// profile's first booster runs; a tap tells the bonus and the time left.
#pragma once
#include "game/ui/CustomButton.h"

namespace quorvane {

class ExpBoosterInfoUI : public CustomButton {
public:
    // Opens only while booster 0 exists and has time left.
    void Open() override;
    // Closes the button when booster 0 is missing or has run out.
    void UpdateUI();
    // The booster message, or the button closes when the booster has run out.
    void OnClickBtn();

    // A designed value as the player reads it: with the fewest decimals (at
    // most 2) that read back as the value, so the float's own noise never shows
    // (0.19999999 reads "0.2", 15.000001 reads "15", 0.12 reads "0.12").
    static std::string NumberText(float value);

protected:
    void Awake() override;
};

}  // namespace quorvane
