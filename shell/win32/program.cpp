/*
 * Builds the application, then the form that refers to it, publishes the form through the global
 * and runs the message loop, with teardown in reverse order.
 */
#include "program.h"

#include <string>

#include "Unit1.h"
#include "application.h"
#include "in_out_error.h"

namespace {

constexpr int kExitNoWindow = 1;

// Keeps the globals pointing at objects that live, and clears them on
// every way out.
template <typename T>
class GlobalSet {
public:
    GlobalSet(T*& global, T* value) : global_(global) { global_ = value; }
    ~GlobalSet() { global_ = nullptr; }
    GlobalSet(const GlobalSet&) = delete;
    GlobalSet& operator=(const GlobalSet&) = delete;

private:
    T*& global_;
};

}  // namespace

int RunVarnholm(HINSTANCE instance)
{
    TApplication application(instance);
    TForm1 form(instance, application);
    if (form.Handle() == nullptr) {
        // Read first, since making or showing the message could overwrite it.
        const DWORD error = ::GetLastError();
        application.RunGuarded([error] {
            throw varnholm::Exception("The main window could not be created (system error " + std::to_string(error) +
                                      ")");
        });
        return kExitNoWindow;
    }
    // Declared after the form, so the global is cleared before the form is destroyed.
    const GlobalSet<TForm1> formSet(Form1, &form);
    form.Show();
    return application.Run();
}
