// Behaviour::findObjectOfType: looking for a component by type walks the runtime's scene, so it comes
// with the runtime's header, for the behaviours that look.
#pragma once

#include "engine/behaviour.h"
#include "engine/runtime.h"

namespace engine {

template <class T>
T* Behaviour::findObjectOfType() {
    return Runtime::current().findObjectOfType<T>();
}

} // namespace engine
