// The outcome of a rewarded video; only Finished earns the reward. The value
// names are the texts recorded in usage events.
#pragma once

namespace quorvane {

enum class AdShowResult { Failed = 0, Skipped = 1, Finished = 2 };

inline const char* AdShowResultName(AdShowResult result) {
    switch (result) {
        case AdShowResult::Failed: return "Failed";
        case AdShowResult::Skipped: return "Skipped";
        case AdShowResult::Finished: return "Finished";
    }
    return "Failed";
}

}  // namespace quorvane
