// The obstacle tests raise the water surface and wave reports by hand (once per program).
#include "player/water_collider.h"
#include "player/wave_collider.h"
#include "support/event_access.h"

TEST_ALLOW_RAISE(WaterCollider::OnWaterDelegate)
TEST_ALLOW_RAISE(WaveCollider::OnWaveDelegate)
