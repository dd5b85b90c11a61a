// In-level controls: pause, settings, volume, control side and steering, horns, lights,
// mirrors, radio and the engine label. The operations are in place for the scene to bind;
// their steps come with the controls work.
#include "level/game_manager.h"

namespace busline {

void GameManager::onPauseButtonClick() {}

engine::Sequence GameManager::pauseSequence() {
    co_return;
}

void GameManager::onResumeButtonClick() {}

void GameManager::onSettingsClick() {}

void GameManager::backFromSettingsPanel() {}

void GameManager::Sound(float i) {
    (void)i;
}

void GameManager::setMusicVolume(int valueToSet) {
    (void)valueToSet;
}

void GameManager::setFxVolume(int valueToSet) {
    (void)valueToSet;
}

void GameManager::onLeftDriveRadioClick() {}

void GameManager::onRightDriveRadioClick() {}

void GameManager::onSteeringModeClick() {}

void GameManager::onArrowsModeClick() {}

void GameManager::checkDrivingPreference() {}

void GameManager::playHorn1() {}

void GameManager::playHorn2() {}

void GameManager::playHorn3() {}

void GameManager::StopHorn1() {}

void GameManager::StopHorn2() {}

void GameManager::StopHorn3() {}

void GameManager::hideHornsInParking() {}

void GameManager::handBrakeOn() {}

void GameManager::handBrakeOff() {}

void GameManager::playPressureBrake() {}

engine::Sequence GameManager::pressureBrakeThenReverse() {
    co_return;
}

void GameManager::stopReverseSound() {}

void GameManager::TurnOnAndOffHeadLights() {}

void GameManager::MirrorFun() {}

void GameManager::RadioButtonOn() {}

void GameManager::RadioButtonOff() {}

void GameManager::OnSartEngineButtonClick() {}

void GameManager::OnKillButtonClick() {}

void GameManager::showBackCameraFunction() {}

engine::Sequence GameManager::showBackCamera() {
    co_return;
}

void GameManager::hideBackCamera() {}

}  // namespace busline
