// Every message and delayed call of the game, declared once by name with its arguments.
#pragma once

#include "engine/core/Message.h"
#include "engine/core/World.h"

namespace Ostrel::Trivane::Msg {

using Engine::Message;
using Engine::ObjectRef;

// Messages to a scene object.
inline const Message<bool, ObjectRef> Func_Tray_Action{"Func_Tray_Action"};            // refused, the tray
inline const Message<ObjectRef> Func_Check_Complete_Turn{"Func_Check_Complete_Turn"};  // the closed tray
inline const Message<> Show_Coin_Reward{"Show_Coin_Reward"};
inline const Message<ObjectRef> Fly_Coin_Reward{"Fly_Coin_Reward"};  // the closed tray its coins fly from
inline const Message<ObjectRef> Add_Object_To_Tray{"Add_Object_To_Tray"};  // the item
inline const Message<> Revive_Level{"Revive_Level"};

// Delayed calls by method name.
inline const Message<> Complete_Turn_Play{"Complete_Turn_Play"};
inline const Message<> Continue_Turn{"Continue_Turn"};
inline const Message<> Show_Continue{"Show_Continue"};
inline const Message<> Hint_Hand_Tutorial{"Hint_Hand_Tutorial"};
inline const Message<> Continue_Time{"Continue_Time"};

}  // namespace Ostrel::Trivane::Msg
