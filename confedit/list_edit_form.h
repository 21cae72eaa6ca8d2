// The form of a mailing list definition.
#pragma once
#include <cstdint>
#include <functional>

namespace korv::confedit {

// What happens when the form is left: the definition saved, the form again, or given up.
enum class AfterForm { Save, Again, Abort };

// Runs the form of list nr until decide says Save and the list has a name ("There is no name
// defined for this List!" otherwise), then writes it; false when decide gave up.
bool ListFormRun(uint16_t nr, const std::function<AfterForm()>& decide);

}  // namespace korv::confedit
