#include "foundation/LuaApi.h"
#include "framework/ui/GUIControlLuaApi.h"
#include "framework/ui/ListView.h"

namespace
{

using wf::ListView;

ListView* CreateListView()
{
    return ph::AutoreleaseNew(new ListView());
}

void SelectItemByText(ListView* list, const ph::string& text)
{
    list->SelectItem(text);
}

void SelectItemById(ListView* list, int id)
{
    list->SelectItem(id);
}

// Colours come as plain numbers, wrapped as 32-bit unsigned values.
void SetSelectionColor(ListView* list, double colour)
{
    list->SetSelectionColor(ph::LuaNumberToDWORD(colour));
}

} // namespace

void RegisterListViewLuaApi(lua_State* L)
{
    using namespace luabind;
    module(L)[class_<ListView, wf::GUIControl>("ListView")
                  .def("AddItem", &ListView::AddItem)
                  .def("RemoveAllItems", &ListView::RemoveAllItems)
                  .def("SelectItem", &SelectItemByText)
                  .def("SelectItem", &SelectItemById)
                  .def("GetSelectedItem", &ListView::GetSelectedItem)
                  .def("SetSelectionColor", &SetSelectionColor)
                  .def("GetSelectedPos", &ListView::GetSelectedPos)
                  .def("SetSelectedPos", &ListView::SetSelectedPos)
                  .property("selectedPos", &ListView::GetSelectedPos, &ListView::SetSelectedPos)
                  .def("GetSelectionAnimation", &ListView::GetSelectionAnimation)
                  .def("SetSelectionAnimation", &ListView::SetSelectionAnimation),
              def("CreateListView", &CreateListView)];
}
