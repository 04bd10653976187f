/*
 * Turns a generator into a list of Steps for the property test to replay. Each step draws its
 * action from the Actions table and then only the values and the index which that action needs.
 * All draws come from the one generator in a fixed order, so adding, dropping or moving one
 * changes the sequence a seed gives.
 */
#include "tests/property/RandomSteps.h"

#include <array>
#include <climits>

namespace property {

using save_model::Action;
using save_model::Step;

namespace {

// Mostly values a spin field holds; now and then one beyond its bounds.
int FieldValue(std::mt19937_64 &random)
{
    // Negative, above 255, exactly 255 and exactly 0 each get one draw in twenty; the rest are
    // uniform over 0 to 255.
    std::uniform_int_distribution<int> pick(0, 19);
    switch (pick(random)) {
    case 0:
        return std::uniform_int_distribution<int>(INT_MIN, -1)(random);
    case 1:
        return std::uniform_int_distribution<int>(256, INT_MAX)(random);
    case 2:
        return 255;
    case 3:
        return 0;
    default:
        return std::uniform_int_distribution<int>(0, 255)(random);
    }
}

int TreasuryValue(std::mt19937_64 &random)
{
    std::uniform_int_distribution<int> pick(0, 9);
    switch (pick(random)) {
    case 0:
        return INT_MAX;
    case 1:
        return 0;
    case 2:
        return std::uniform_int_distribution<int>(INT_MIN, -1)(random);
    default:
        return std::uniform_int_distribution<int>(0, INT_MAX)(random);
    }
}

void FieldValues(std::mt19937_64 &random, Step &step, std::size_t count)
{
    // count must not exceed 7, the size of values. Entries past it keep the zero from Step's
    // initializer, so a Busyo step has zeros in values[4] to values[6].
    for (std::size_t n = 0; n < count; ++n)
        step.values[n] = FieldValue(random);
}

// The actions a sequence draws from, in the order that keeps every seed's sequence.
constexpr std::array<Action, 11> Actions = {
    Action::BusyoOk,        Action::BusyoPresetOk,       Action::BusyoCancel,  Action::KyotenOk,
    Action::KyotenPresetOk, Action::KyotenUnchangedOk,   Action::KyotenCancel, Action::Treasury,
    Action::Fleet,          Action::TreasuryFleetPreset, Action::Save,
};

} // namespace

std::vector<Step> RandomSteps(std::mt19937_64 &random)
{
    // One sequence in eight is empty: a load then a save.
    const int count = std::uniform_int_distribution<int>(0, 7)(random) == 0
                          ? 0
                          : std::uniform_int_distribution<int>(1, 30)(random);
    std::vector<Step> steps(static_cast<std::size_t>(count));
    // The draw is a position in Actions, not an enumerator's number: position 9 is
    // TreasuryFleetPreset, whose own number is 10, because the table leaves out
    // TreasuryFleetFields.
    std::uniform_int_distribution<std::size_t> action(0, Actions.size() - 1);
    for (Step &step : steps) {
        step.action = Actions[action(random)];
        switch (step.action) {
        case Action::BusyoOk:
        case Action::BusyoCancel: // what was typed before the cancel
            FieldValues(random, step, 4);
            [[fallthrough]];
        case Action::BusyoPresetOk:
            // The distribution includes both bounds, hence the count less one.
            step.index =
                std::uniform_int_distribution<std::size_t>(0, save_model::BusyoCount - 1)(random);
            break;
        case Action::KyotenOk:
        case Action::KyotenCancel:
            FieldValues(random, step, 7);
            [[fallthrough]];
        case Action::KyotenPresetOk:
        case Action::KyotenUnchangedOk:
            step.index =
                std::uniform_int_distribution<std::size_t>(0, save_model::KyotenCount - 1)(random);
            break;
        case Action::Treasury:
            step.values[0] = TreasuryValue(random);
            break;
        case Action::Fleet:
            step.index = std::uniform_int_distribution<std::size_t>(0, 5)(random);
            step.values[0] = FieldValue(random);
            break;
        // TreasuryFleetFields is not in Actions and so is not drawn; the other two need no values.
        case Action::TreasuryFleetFields:
        case Action::TreasuryFleetPreset:
        case Action::Save:
            break;
        }
    }
    return steps;
}

} // namespace property
