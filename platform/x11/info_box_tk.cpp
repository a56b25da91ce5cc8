#include "platform/info_box.h"

#include <tcl.h>
#include <tk.h>

#include <initializer_list>
#include <vector>

namespace qv::platform {

bool show_info_box(const std::string& title, const std::string& text) {
  Tcl_Interp* interp = Tcl_CreateInterp();
  bool shown = false;
  if (Tcl_Init(interp) == TCL_OK && Tk_Init(interp) == TCL_OK) {
    auto run = [&](std::initializer_list<const char*> words, const std::string* a = nullptr,
                   const std::string* b = nullptr) {
      std::vector<Tcl_Obj*> objv;
      for (const char* w : words) objv.push_back(Tcl_NewStringObj(w, -1));
      if (a) objv.push_back(Tcl_NewStringObj(a->data(), static_cast<int>(a->size())));
      if (b) {
        objv.push_back(Tcl_NewStringObj("-message", -1));
        objv.push_back(Tcl_NewStringObj(b->data(), static_cast<int>(b->size())));
      }
      for (Tcl_Obj* o : objv) Tcl_IncrRefCount(o);
      const int rc = Tcl_EvalObjv(interp, static_cast<int>(objv.size()), objv.data(), TCL_EVAL_GLOBAL);
      for (Tcl_Obj* o : objv) Tcl_DecrRefCount(o);
      return rc == TCL_OK;
    };
    run({"wm", "withdraw", "."});
    shown = run({"tk_messageBox", "-icon", "info", "-type", "ok", "-title"}, &title, &text);
    run({"destroy", "."});
  }
  Tcl_DeleteInterp(interp);
  return shown;
}

}  // namespace qv::platform
