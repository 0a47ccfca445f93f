// SPDX-License-Identifier: GPL-2.0-or-later
// The built-in pictures, each a Picture block (u16 width, u16 height, pixel rows).
#pragma once

#include <cstdint>

extern const uint8_t MenuPanelPicture[];
extern const uint8_t SidePanelPicture[];
extern const uint8_t CreditsPicture[];
extern const uint8_t HighScoresTitlePicture[];
extern const uint8_t TitleLogoPicture[];
extern const uint8_t NoticePicture[];
extern const uint8_t SignaturePicture[];
extern const uint8_t GameOverPicture[];
extern const uint8_t HelpPicture[];
extern const uint8_t NextSignPicture[];
extern const uint8_t RockPicture[];
extern const uint8_t SaveIcon[];
extern const uint8_t* const FlamePictures[5];
extern const uint8_t* const LemmingPictures[16];  // 8 phases facing right, then 8 left
extern const uint8_t* const SplatPictures[3];
extern const uint8_t* const BloodCubePictures[2];
