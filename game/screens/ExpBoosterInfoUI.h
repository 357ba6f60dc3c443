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

    // The float as the game writes numbers: the shortest text that reads back ("50", "12.5").
    static std::string NumberText(float value);

protected:
    void Awake() override;
};

}  // namespace quorvane
