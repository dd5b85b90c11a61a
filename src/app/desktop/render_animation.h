#pragma once

#include <string_view>

// The moving parts of the models the window draws, as numbers: how far a wheel has turned
// and whether it steers, how open a door is, how a walker's legs and arms swing, which
// detail of a model to draw at a distance. The window works these out from what the game
// state shows (a vehicle's speed and steering, an animator's state, an object's movement
// between frames); it never changes that state.
namespace app::desktop {

inline constexpr float kFullTurn = 6.28318530718f;

// A wheel of `radius` metres that has rolled `distance` metres (negative backwards) from
// `angle` radians: the angle it stands at now, in [0, 2 pi). A wheel without a usable
// radius, or a distance that is not a number, stays as it was.
float wheelSpin(float angle, float distance, float radius);

// Whether a wheel `z` metres along its vehicle (forward +z) steers: it is ahead of the
// midpoint between the vehicle's rearmost and foremost wheels.
bool isFrontWheel(float z, float rearmostZ, float foremostZ);

// The front wheels' angle (radians, + to the right) of a vehicle seen turning at `yawRate`
// radians a second (+ to the right) while moving at `speed` m/s with `wheelbase` metres
// between its axles: the angle that turns it so, within +-maxAngle; 0 when it is (almost)
// still, as a parked car does not show its steering.
float steerFromTurn(float yawRate, float speed, float wheelbase, float maxAngle);

// How open a door is, 0 shut .. 1 open, `progress` (0..1) into an animator state: a state
// whose name holds "open" (any case) opens it, from where it was, over the state's
// length; any other state closes it from where it was. So a door never jumps.
float doorOpenAmount(std::string_view state, float progress, float previous);

// A walker's stride: the phase (radians) after going `distance` metres from `phase` with
// steps `stride` metres long (one phase turn is two steps, left and right).
float walkPhase(float phase, float distance, float stride);
// The swing of a leg (radians about its hip's x axis, + forward) at that phase for a
// walker at `speed` m/s: none standing still, growing to a full stride at a walk. The
// other leg and the arms swing the opposite way (negate, or add pi to the phase).
float limbSwing(float phase, float speed);

// The detail of a model to draw `distance` metres away: a model names a cheaper one (`lod`)
// drawn beyond its `lodDistance`; the cheaper one may name a cheaper still. Follows the
// chain as far as the distance reaches (at most a few steps: a chain that loops stops).
template <class Model>
const Model* lodFor(const Model* model, float distance) {
    for (int step = 0; model && step < 4; ++step) {
        if (!model->lod || !(model->lodDistance > 0) || !(distance > model->lodDistance))
            break;
        model = model->lod;
    }
    return model;
}

}  // namespace app::desktop
