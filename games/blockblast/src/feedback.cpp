#include "blockblast/feedback.hpp"

namespace blockblast {

const gamekit::SoundEffect& clear_sound(std::uint32_t level) {
    switch (level) {
        case 0:
        case 1:
            return SOUND_CLEAR_1;
        case 2:
            return SOUND_CLEAR_2;
        case 3:
            return SOUND_CLEAR_3;
        case 4:
            return SOUND_CLEAR_4;
        case 5:
            return SOUND_CLEAR_5;
        default:
            return SOUND_PERFECT;
    }
}

std::vector<gamekit::SoundEffect> drop_sounds(const DropOutcome& outcome) {
    std::vector<gamekit::SoundEffect> sounds;
    switch (outcome.kind) {
        case DropKind::Placed: {
            if (!outcome.placement) break;
            const PlaceOutcome& placed = *outcome.placement;
            const std::uint32_t level = praise_level(placed);
            if (level == 0) {
                sounds.push_back(placed.placed.size() > 5 ? SOUND_PLACE_BIG : SOUND_PLACE);
            } else {
                sounds.push_back(SOUND_PLACE_UNDER_CLEAR);
                sounds.push_back(clear_sound(level));
            }
            if (placed.game_over) sounds.push_back(SOUND_GAME_OVER);
            break;
        }
        case DropKind::NotPlaced:
            sounds.push_back(gamekit::SOUND_WARNING);
            break;
        case DropKind::Returned:
            sounds.push_back(SOUND_CANCEL);
            break;
        case DropKind::NoHold:
            break;
    }
    return sounds;
}

std::vector<gamekit::SoundEffect> key_sounds(const KeyOutcome& outcome) {
    switch (outcome.kind) {
        case KeyKind::Selected:
            return {SOUND_LIFT};
        case KeyKind::Moved:
            if (outcome.valid) return {gamekit::SOUND_TICK};
            return {};
        case KeyKind::Dropped:
            return drop_sounds(outcome.drop);
        case KeyKind::Rejected:
            return {gamekit::SOUND_WARNING};
        case KeyKind::Nothing:
            break;
    }
    return {};
}

bool plays_record(std::int64_t score, std::int64_t best, std::int64_t best_at_start) {
    return score > 0 && score >= best && score > best_at_start;
}

bool is_new_best(std::int64_t score, std::int64_t best) { return score > 0 && score >= best; }

}  // namespace blockblast
