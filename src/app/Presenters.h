// The presenters of a run: none (headless), an offscreen buffer, or a window.
#pragma once

#include <memory>
#include <string>

#include "app/Session.h"

namespace Ostrel::Trivane::App {

std::unique_ptr<IPresenter> MakePresenter(Session& session, std::string& error);

}  // namespace Ostrel::Trivane::App
