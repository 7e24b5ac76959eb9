import QtQml

// One element of a form: its field and its width in columns of twelve.
QtObject {
    property int col: 12
    default property var field
}
