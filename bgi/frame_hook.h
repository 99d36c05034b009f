// frame_hook.h - beside graphics.h: a hook for a module of the program that
// follows its frames (the window's sound follows the state this way, so the
// program itself stays as it is written).
#ifndef BGI_FRAME_HOOK_H
#define BGI_FRAME_HOOK_H

namespace bgi {

// Called as every getch starts: the program has drawn the frame of its
// state and asks for the next key. nullptr (the default) for none.
using FrameDrawn = void (*)();
void set_frame_hook(FrameDrawn hook);

}  // namespace bgi

#endif
